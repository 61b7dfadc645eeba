#pragma once
// The common base of script types and namespaces, so that the outer scope of
// a struct or enum may be either. It has no members and no virtual table on
// purpose: a namespace must not pay for the type protocol.

class PTypeBase
{
};

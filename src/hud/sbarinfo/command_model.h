#pragma once
// The statements of an SBARINFO bar: every one a command object that ticks
// once per game tic (computing what to show) and draws every frame (drawing
// only what the tick prepared). Flow-control commands hold two lists, the
// main one and the one after "else", and a truth that selects one of them.

#include "utility/tarray.h"

class DSBarInfo;
class FScanner;
class SBarInfo;
class SBarInfoMainBlock;

class SBarInfoCommand
{
public:
	explicit SBarInfoCommand(SBarInfo* script) : script(script) {}
	virtual ~SBarInfoCommand() = default;
	SBarInfoCommand(const SBarInfoCommand&) = delete;
	SBarInfoCommand& operator=(const SBarInfoCommand&) = delete;

	virtual void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) = 0;
	virtual void Parse(FScanner& sc, bool fullScreenOffsets) = 0;
	virtual void Reset() {}
	virtual void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) {}

protected:
	SBarInfo* script;
};

class SBarInfoCommandFlowControl : public SBarInfoCommand
{
public:
	explicit SBarInfoCommandFlowControl(SBarInfo* script) : SBarInfoCommand(script) {}
	~SBarInfoCommandFlowControl() override;

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override;
	void Parse(FScanner& sc, bool fullScreenOffsets) override;
	void Reset() override;
	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override;

	// The next command of a block, or null at its closing "}".
	SBarInfoCommand* NextCommand(FScanner& sc);
	// A "{...}" block, or one command, into the list.
	void ParseBlock(TArray<SBarInfoCommand*>& list, FScanner& sc, bool fullScreenOffsets);

	// The commands of the list in effect.
	const TArray<SBarInfoCommand*>& GetCommands() const { return commands[truth]; }

protected:
	// Sets the truth; when it changed and a block was given, the newly
	// selected list is ticked at once as if its bar had just appeared.
	void SetTruth(bool value, const SBarInfoMainBlock* block, const DSBarInfo* statusBar);

	// [0] the list after "else", [1] the main list.
	TArray<SBarInfoCommand*> commands[2];
	bool truth = false;
};

class SBarInfoNegatableFlowControl : public SBarInfoCommandFlowControl
{
public:
	explicit SBarInfoNegatableFlowControl(SBarInfo* script) : SBarInfoCommandFlowControl(script) {}

	void Parse(FScanner& sc, bool fullScreenOffsets) override;
	// The condition's own arguments.
	virtual void ParseNegatable(FScanner& sc, bool fullScreenOffsets) {}
};

class SBarInfoMainBlock : public SBarInfoCommandFlowControl
{
public:
	explicit SBarInfoMainBlock(SBarInfo* script) : SBarInfoCommandFlowControl(script) { truth = true; }

	void Parse(FScanner& sc, bool fullScreenOffsets) override;
	void Tick(const SBarInfoMainBlock* block, const DSBarInfo* statusBar, bool hudChanged) override;
	// Draws the block at offsets and a further alpha (popups).
	void DrawAux(const DSBarInfo* statusBar, int xOffset, int yOffset, double alpha);
	bool HasCommands() const { return commands[1].Size() > 0; }

	double alpha = 1.;
	double currentAlpha = 1.;
	bool forceScaled = false;
	bool fullScreenOffsets = false;
	int xOffset = 0;
	int yOffset = 0;
};

class CommandAlpha : public SBarInfoMainBlock
{
public:
	explicit CommandAlpha(SBarInfo* script) : SBarInfoMainBlock(script) {}

	void Draw(const SBarInfoMainBlock* block, const DSBarInfo* statusBar) override;
	void Parse(FScanner& sc, bool fullScreenOffsets) override;
};

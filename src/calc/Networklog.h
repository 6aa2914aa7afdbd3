// The calculation log and the switches that open it.
//
// A calculation reads six debug flags of the main window by name; each set flag adds its bit to the log flag
// word, and a non-zero word opens the log file (the project file's name with ".log" appended, replaced by
// every such calculation). The word and the open file live in the project model's log state (CalcLog(),
// project/Calcservices.h), so that the hydraulic element writes its section lines into the same file.
//
// The log is 8-bit text in code page 1250. Numbers are written in the general format with 6 significant
// digits, except the matrix elements ("%6e") and the loop residuals ("%8.3f"), which keep their C formats;
// these are produced here without the C library's locale, so a Hungarian locale never turns "." into ",".
//
// Calculation code sits below the application shell, so the debug flags reach it through a lookup that the
// shell installs (TMainForm::DebugFlagIsSet); without one every flag is off.
#pragma once
#include <QString>
#include <functional>

namespace CalcLogFlag {
constexpr int Sections = 1;     // section evaluations; the starting values of the loop edges
constexpr int Iteration = 2;    // the edge list of each sub-network, the residuals of logged evaluations
constexpr int LoopVolumes = 4;  // loop points and loop edges of the loop search
constexpr int Matrix = 8;       // the difference matrix and its inverse in every iteration
constexpr int Build = 16;       // opens the log only
constexpr int Volumes = 32;     // opens the log only
}  // namespace CalcLogFlag

using DebugFlagLookup = std::function<bool(const QString& name)>;
// Installs the debug-flag lookup; returns the previous one.
DebugFlagLookup SetDebugFlagLookup(DebugFlagLookup lookup);
// True when the installed lookup says the flag is set.
bool CalcDebugFlagIsSet(const QString& name);
// The log flag word of the six flags, asked in the order Sections, Iteration, LoopVolumes, Matrix, Build,
// Volumes (asking adds a missing flag to a non-empty flag text, so the order shows in the debug window).
int ReadCalcLogFlags();

// The flag word of the running calculation (0 outside one) and a test of one flag.
int CalcLogFlags();
bool CalcLogging(int flag);
// Appends text to the open log; nothing when no log is open.
void CalcLogWrite(const QString& text);

// The C formats of the log: "%6e" (six decimals, lower-case "e", at least two exponent digits) and
// "%8.3f" (three decimals, right-aligned in eight characters).
QString CFormatE6(double v);
QString CFormatF83(double v);
// The general format with 6 significant digits.
QString LogNumber(double v);

// What the project model needs of the network calculation, kept on this side of the layers so that project
// code never includes calc/:
//  - CalcMessageSink: the program's one message list. The calculation's TGlobalMessages implements it and
//    installs itself; the hydraulic element reports its calculation errors through it.
//  - the calculation log: the log switches of the running calculation and the open log file. The
//    calculation sets both when it starts and clears them when it ends; outside a calculation they are off.
#pragma once
#include <QString>
#include <cstdint>

class QIODevice;

class CalcMessageSink {
public:
    virtual ~CalcMessageSink() = default;
    // Appends one message unless an equal one (all eight values) is already listed.
    virtual void AddError(int code, int16_t objectType, int32_t objectKey, const QString& name,
                          const QString& groupPath, const QString& comment, int16_t flag, void* extra) = 0;
};

// The installed message list; null when none is installed.
CalcMessageSink* CalcMessages();
// Installs sink (null uninstalls); returns the previous one.
CalcMessageSink* SetCalcMessages(CalcMessageSink* sink);

// Log switch bits of the calculation; Sections asks for one trace line per evaluated section.
namespace CalcLogSwitch {
constexpr int Sections = 1;
}

struct TCalcLogState {
    int Flags = 0;                 // the log switches of the running calculation, 0 outside one
    QIODevice* Stream = nullptr;   // the open log file (project file name + ".log"), not owned
    // Appends text as code page 1250 bytes; nothing when no log file is open.
    void Write(const QString& text) const;
};

// The one log state of the run.
TCalcLogState& CalcLog();

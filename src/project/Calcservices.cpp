// The message-list seam and the calculation log state (see Calcservices.h).
#include "project/Calcservices.h"

#include "platform/Codepage.h"

#include <QIODevice>

namespace {
CalcMessageSink* installedSink = nullptr;
}

CalcMessageSink* CalcMessages() { return installedSink; }

// The sink is held by plain pointer and not owned, so uninstall it before it is destroyed. The
// returned previous sink lets a caller put it back afterwards.
CalcMessageSink* SetCalcMessages(CalcMessageSink* sink) {
    CalcMessageSink* previous = installedSink;
    installedSink = sink;
    return previous;
}

void TCalcLogState::Write(const QString& text) const {
    if (Stream) Stream->write(ToCp1250(text));
}

TCalcLogState& CalcLog() {
    static TCalcLogState state;
    return state;
}

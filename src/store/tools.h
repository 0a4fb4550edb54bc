#pragma once
// The user's tools of the "T&ools" menu ("Programs.ini"), the tool editor and the companion
// time-billing program, as the main window finds and starts them.

#include <QList>
#include <QString>

#include "platform/host/host.h"
#include "store/settings.h"

namespace oravel {

struct ToolEntry {
    int number = 0;  // 0..20
    QString description;
};

// The tools with a non-empty "<n>Description", n = 0..20, in number order.
QList<ToolEntry> ReadToolList(const SettingsPlace& place);

// Starts tool `number`: its "<n>CommandLine" in its "<n>WorkingDirectory". False when the
// command line is empty or the program could not start.
bool StartTool(Host& host, const SettingsPlace& place, int number);

// The tool editor in the data directory and the companion program in the program directory,
// found without regard to letter case (with or without the ".exe" of their names); empty when
// missing.
QString FindToolEditor(const QString& dataDir);
QString FindCompanion(const QString& programDir);

// Arguments of the companion program: mode ("Bil" or "Exp") + "|" + contact + "|" + data
// directory + "|" + the selected date as a number (whole days for "Bil").
QString CompanionArgument(const QString& mode, const QString& contact, const QString& dataDir,
                          double selectedSerial);

}  // namespace oravel

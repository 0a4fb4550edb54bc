/*
 * Lists the user's tools, starts one by its number, and locates the tool editor and the companion
 * program. StartTool takes the number kept in a ToolEntry and reads the command line afresh, so
 * edits made after the list was read still count.
 */
#include "store/tools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <cmath>

#include "platform/fs/text_files.h"
#include "platform/text/datetext.h"

namespace oravel {

QList<ToolEntry> ReadToolList(const SettingsPlace& place) {
    QList<ToolEntry> tools;
    for (int n = 0; n <= kMaxToolNumber; ++n) {
        const QString description =
            ReadSetting(place, ToolDescriptionKey(n), QString(), SettingsFile::Programs);
        // Gaps are skipped but numbers are kept: with only tools 0 and 4 described, tool 4 is at
        // index 1, so use its number and not its position.
        if (!description.isEmpty()) tools.push_back({n, description});
    }
    return tools;
}

bool StartTool(Host& host, const SettingsPlace& place, int number) {
    const QString commandLine =
        ReadSetting(place, ToolCommandLineKey(number), QString(), SettingsFile::Programs);
    const QString workingDirectory =
        ReadSetting(place, ToolWorkingDirectoryKey(number), QString(), SettingsFile::Programs);
    // Splits at blanks outside double quotes, so a program path containing blanks must be quoted.
    // ReadSetting has already limited the line to 80 characters.
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty()) return false;
    const QString program = words.takeFirst();
    return host.StartProgram(program, words, workingDirectory);
}

namespace {

QString FindProgram(const QString& dir, const QString& name) {
    if (dir.isEmpty()) return {};
    // The ".exe" name is tried first and wins when both exist.
    for (const QString& candidate : {name + ".exe", name}) {
        const QString found = FindFileNoCase(dir, candidate);
        if (!found.isEmpty() && QFileInfo(found).isFile()) return found;
    }
    return {};
}

}  // namespace

QString FindToolEditor(const QString& dataDir) { return FindProgram(dataDir, "menu"); }
QString FindCompanion(const QString& programDir) { return FindProgram(programDir, "vtxTime"); }

QString CompanionArgument(const QString& mode, const QString& contact, const QString& dataDir,
                          double selectedSerial) {
    // For "Bil" 45000.75 becomes 45000; other modes keep the time fraction.
    const double date = mode == "Bil" ? std::floor(selectedSerial) : selectedSerial;
    return mode + "|" + contact + "|" + dataDir + "|" + NumberText(date).trimmed();
}

}  // namespace oravel

/*
 * Works out which directory holds a workgroup's node file and reads the registered sets and lists
 * from it. The result of NodeDirectory can serve as the nodeDir of ReadUserList, which passes each
 * set's stored directory through EntryDirectory to get a usable one.
 */
#include "store/node_directory.h"

#include <QDir>
#include <QFileInfo>

#include "platform/fs/text_files.h"
#include "store/access.h"
#include "store/records.h"

namespace oravel {

namespace {

// A directory compared as the file system sees it: symbolic links and "." / ".." resolved
// where it exists, cleaned where it does not.
QString ComparableDir(const QString& dir) {
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsFullDirectory(const QString& dir) {
    // "/srv/a", "\\srv\a" and "C:\a" count as full, "team/a" does not.
    if (dir.startsWith(u'/') || dir.startsWith(u'\\')) return true;
    // A drive letter, as older versions wrote a set on another drive.
    return dir.size() >= 2 && dir[1] == u':' && dir[0].isLetter();
}

}  // namespace

QString NodeDirectory(const SettingsPlace& place, const QString& programDir) {
    const QString dataDir = NormalizeDir(place.dataDir);
    const QString networkIni = FindFileNoCase(dataDir, QString::fromLatin1(kNetworkFile));
    if (!QFileInfo::exists(networkIni)) WriteSetting(place, Setting::LanNodePath, QString());

    const QString configured = NormalizeDir(ReadSetting(place, Setting::LanNodePath).trimmed());
    if (!configured.isEmpty()) return configured;
    // Both sides go through ComparableDir, so a data directory reached over a symbolic link still
    // matches.
    if (!programDir.isEmpty() && ComparableDir(dataDir) == ComparableDir(programDir))
        return dataDir;
    QDir parent(dataDir.isEmpty() ? QStringLiteral(".") : dataDir);
    // Made absolute first, so the parent comes out as a full path: "/srv/cal/anna" leads to
    // "/srv/cal".
    parent.makeAbsolute();
    // cdUp also fails when the parent does not exist, with the same result.
    if (!parent.cdUp()) return dataDir;  // the root has no parent: it is its own node
    return NormalizeDir(parent.path());
}

QString EntryDirectory(const QString& nodeDir, const QString& sender) {
    if (IsFullDirectory(sender)) return sender;
    QString relative = sender;
    // Only relative directories get here, so the backslashes of a full one are kept. "team\anna"
    // below "/srv/cal/" leads to "/srv/cal/team/anna".
    relative.replace(u'\\', u'/');
    return NormalizeDir(nodeDir) + NormalizeDir(relative);
}

QStringList ReadUserList(isam::Engine& engine, Host& host, const QString& nodeDir,
                         const QString& ownName, bool leaveOwnOut) {
    QStringList lines;
    const QString nodePath = NormalizeDir(nodeDir) + kNodeSet;
    if (!engine.FileSetExists(nodePath)) return lines;
    isam::Handle node = isam::kNoHandle;
    if (RetryWhileBusy(host, [&] {
            return engine.VMXOpen(nodePath, 0, isam::Read_Only_Shared, node);
        }) != isam::code::Ok)
        return lines;

    // Starts before the first record, so that the first Next below delivers it.
    if (RetryWhileBusy(host, [&] { return engine.VmxBof(node); }) == isam::code::Ok) {
        QString indexKey;
        QString key;
        isam::Fields fields;
        // Any result but Ok ends the walk, an error as well as the end of the file; the lines
        // gathered so far are still returned.
        while (RetryWhileBusy(host, [&] {
                   return engine.VMXGet(node, 0, isam::op::Next | isam::op::FillRecord, QString(),
                                        indexKey, key, fields);
               }) == isam::code::Ok) {
            NetMessage entry;
            FromFields(fields, entry);
            if (entry.Msg_Kind != MsgKind::DirectoryEntry || key.isEmpty()) continue;
            // Handled before the own-name test, so leaveOwnOut drops sets but no distribution
            // list.
            if (key.startsWith(u'[')) {
                lines << key + u'\t' + entry.Recipient;
                continue;
            }
            if (leaveOwnOut && key.compare(ownName, Qt::CaseInsensitive) == 0) continue;
            lines << key + u'\t' + EntryDirectory(nodeDir, entry.Sender);
        }
    }
    // Also reached when VmxBof fails, so a node set that was opened is closed either way.
    CloseAfterLooking(engine, node);
    return lines;
}

}  // namespace oravel

#include "store/node_rename.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <utility>

#include "store/access.h"
#include "store/node_directory.h"
#include "store/records.h"

namespace oravel {

namespace {

constexpr int kNodeKeySize = 75;
constexpr int kNodeBlockSize = 2048;

// A directory as the file system sees it, ending with "/", so two spellings of one directory
// compare equal.
QString ComparableDir(const QString& dir) {
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    return NormalizeDir(canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

QString NodePath(const NodePlace& place) { return NormalizeDir(place.nodeDir) + kNodeSet; }

// Reads the record stored under `key` exactly; false when there is none.
bool ReadEntry(const NodePlace& place, isam::Handle node, const QString& key, NetMessage& entry) {
    QString indexKey;
    QString found;
    isam::Fields fields;
    if (RetryWhileBusy(place.host, [&] {
            return place.engine.VMXGet(node, 0, isam::op::Exact | isam::op::FillRecord, key,
                                       indexKey, found, fields);
        }) != isam::code::Ok)
        return false;
    entry = {};
    FromFields(fields, entry);
    return true;
}

// Whether a directory entry records the set of `place` (and not another set of that name).
bool IsOwnEntry(const NodePlace& place, const NetMessage& entry) {
    return ComparableDir(EntryDirectory(place.nodeDir, entry.Sender)) ==
           ComparableDir(place.dataDir);
}

// The messages stored under `name` + "[", with their keys, in key order.
QList<std::pair<QString, NetMessage>> MessagesTo(const NodePlace& place, isam::Handle node,
                                                 const QString& name) {
    QList<std::pair<QString, NetMessage>> messages;
    const QString prefix = name + u'[';
    QString indexKey;
    QString key;
    isam::Fields fields;
    auto take = [&] {
        NetMessage message;
        FromFields(fields, message);
        if (message.Msg_Kind != MsgKind::DirectoryEntry &&
            message.Recipient.compare(name, Qt::CaseInsensitive) == 0)
            messages.push_back({key, message});
    };
    // The exact read places the position before the first key beginning with the prefix.
    if (RetryWhileBusy(place.host, [&] {
            return place.engine.VMXGet(node, 0, isam::op::Exact | isam::op::FillRecord, prefix,
                                       indexKey, key, fields);
        }) == isam::code::Ok)
        take();
    while (RetryWhileBusy(place.host, [&] {
               return place.engine.VMXGet(
                   node, 0, isam::op::Next | isam::op::KeyBeginsWith | isam::op::FillRecord, prefix,
                   indexKey, key, fields);
           }) == isam::code::Ok)
        take();
    return messages;
}

}  // namespace

int OpenNodeFile(const NodePlace& place, isam::Handle& handle) {
    const QString path = NodePath(place);
    if (!place.engine.FileSetExists(path)) {
        const int created = RetryWhileBusy(place.host, [&] {
            return CreateFileSet(place.engine, path, kNodeKeySize, kNodeBlockSize, kNodeFormat);
        });
        // Another program may have created it a moment ago.
        if (created == isam::code::Ok) {
            DeleteMatchingFiles(place.dataDir, "*.isf");
        } else if (created != isam::code::Duplicate) {
            place.host.Message("Node is Unable to Create Database Files");
            return created;
        }
    }
    return RetryWhileBusy(
        place.host, [&] { return place.engine.VMXOpen(path, 0, isam::Read_Write_Shared, handle); });
}

QString EntrySender(const QString& nodeDir, const QString& dataDir) {
    const QString node = ComparableDir(nodeDir);
    const QString data = ComparableDir(dataDir);
    if (data == node) return QString();
    if (data.startsWith(node)) return data.mid(node.size());
    return NormalizeDir(dataDir);
}

Registration RegisterSet(const NodePlace& place, isam::Handle node, const QString& name) {
    if (name.isEmpty()) {
        place.host.Message(
            "This Calendar Set Requires a Name!  Please go the the FILE menu, select PREFERENCES "
            "SETUP, select MORE OPTIONS.  Fill in the 'Name to identify this calendar set'");
        return Registration::NoName;
    }
    const QString nameTaken =
        "This Calendar Set Name is already in use.  Please go to PREFERENCES SETUP and change "
        "the 'Name to identify your Calendar set' to another Name";
    const QString key = DirectoryEntryKey(name);
    NetMessage existing;
    if (ReadEntry(place, node, key, existing)) {
        if (existing.Msg_Kind == MsgKind::DirectoryEntry && IsOwnEntry(place, existing))
            return Registration::Present;
        place.host.Message(nameTaken);
        return Registration::NameTaken;
    }
    NetMessage entry;
    entry.Msg_Flag = -1;
    entry.Msg_Kind = MsgKind::DirectoryEntry;
    entry.Sender = EntrySender(place.nodeDir, place.dataDir);
    const int written = RetryWhileBusy(place.host, [&] {
        return place.engine.VMXPut(node, key, ToFields(entry), isam::put::InsertOnly);
    });
    if (written == isam::code::Duplicate) {
        place.host.Message(nameTaken);
        return Registration::NameTaken;
    }
    return written == isam::code::Ok ? Registration::Written : Registration::Failed;
}

bool RenameSetInNode(const NodePlace& place, const QString& oldName, const QString& newName) {
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0) return true;
    if (newName.isEmpty()) return false;
    isam::Handle node = isam::kNoHandle;
    if (OpenNodeFile(place, node) != isam::code::Ok) return false;

    const Registration registration = RegisterSet(place, node, newName);
    const bool registered =
        registration == Registration::Written || registration == Registration::Present;
    NetMessage old;
    // An old name that another set has registered is that set's, and so are its messages.
    const bool oldIsOurs =
        !oldName.isEmpty() && (!ReadEntry(place, node, DirectoryEntryKey(oldName), old) ||
                               (old.Msg_Kind == MsgKind::DirectoryEntry && IsOwnEntry(place, old)));
    // The first storage failure, shown once at the end: what could not be moved stays where it
    // was, and the rest still goes. A message refused under the new name stays as well, unsaid.
    int failed = isam::code::Ok;
    auto note = [&](int result) {
        if (failed == isam::code::Ok && !isam::RefusesRecord(result)) failed = result;
    };
    if (registered && oldIsOurs) {
        note(RetryWhileBusy(
            place.host, [&] { return place.engine.VMXDelete(node, DirectoryEntryKey(oldName)); }));
        for (const auto& stored : MessagesTo(place, node, oldName)) {
            const QString& key = stored.first;
            NetMessage message = stored.second;
            message.Recipient = newName;
            const QString newKey = NetMessageKey(message);
            // The copy is written before the original goes, so a message is never lost; one
            // that cannot be moved stays where it is.
            const int copied = RetryWhileBusy(place.host, [&] {
                return place.engine.VMXPut(node, newKey, ToFields(message), isam::put::InsertOnly);
            });
            note(copied);
            if (copied == isam::code::Ok)
                note(RetryWhileBusy(place.host, [&] { return place.engine.VMXDelete(node, key); }));
        }
    }
    note(RetryWhileBusy(place.host, [&] { return place.engine.VMXFlush(node); }));
    note(place.engine.VMXClose(node));
    if (failed != isam::code::Ok) ShowDbError(place.host, failed);
    return registered;
}

}  // namespace oravel

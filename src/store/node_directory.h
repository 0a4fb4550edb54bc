#pragma once
// The node directory, where the calendar sets of a workgroup share their node file, and the
// list of the sets and distribution lists registered there.

#include <QString>
#include <QStringList>

#include "platform/host/host.h"
#include "platform/isam/isam.h"
#include "store/settings.h"

namespace oravel {

// The node directory of the set in `place.dataDir`, ending with "/": `LAN NODE PATH` of the
// data directory's "Network.ini" when it is not empty; otherwise the data directory when it is
// the program directory; otherwise the data directory's parent. A missing "Network.ini" is
// written with an empty `LAN NODE PATH`, so the key is there to be filled in.
QString NodeDirectory(const SettingsPlace& place, const QString& programDir);

// The directory of a registered set, from the `Sender` field of its directory entry: a
// relative directory ("/" or, as older versions wrote it, "\" separated) below `nodeDir`, ""
// for `nodeDir` itself, or a full directory kept as it is.
QString EntryDirectory(const QString& nodeDir, const QString& sender);

// The lines of a user list, in key order, from the node file of `nodeDir`:
//   set name TAB directory         for every registered set (see EntryDirectory)
//   "[" list name "]" TAB members  for every distribution list (names each followed by "|")
// The set named `ownName` (ignoring letter case) is left out when `leaveOwnOut` is set. A node
// file that is missing or cannot be opened gives no lines; it is never created here.
//
// Directories keep their letter case: unlike the data-file names, directories on this system
// are case-sensitive, and a lower-cased one would name another directory.
QStringList ReadUserList(isam::Engine& engine, Host& host, const QString& nodeDir,
                         const QString& ownName, bool leaveOwnOut);

}  // namespace oravel

#pragma once
// The calendar set's own entry in the shared node file: opening (or creating) the node file,
// registering the set under its name, and renaming the set there with its unread messages.

#include <QString>

#include "platform/host/host.h"
#include "platform/isam/isam.h"

namespace oravel {

// Where the open set meets its workgroup: the node directory (see NodeDirectory) and the set's
// own data directory, both ending with "/".
struct NodePlace {
    isam::Engine& engine;
    Host& host;
    QString nodeDir;
    QString dataDir;
};

// Opens the node file of `place.nodeDir` for reading and writing (shared). A missing node file
// is created first; after a create the scratch files "*.isf" of the data directory are deleted,
// and a failed create shows "Node is Unable to Create Database Files". Returns the engine's
// code; `handle` is valid only on code 0. The caller closes it.
int OpenNodeFile(const NodePlace& place, isam::Handle& handle);

// The directory a directory entry records for the set (its `Sender`): the data directory
// relative to the node directory ("ann/"), "" when it is the node directory itself, and the
// full directory when it lies outside the node directory.
QString EntrySender(const QString& nodeDir, const QString& dataDir);

enum class Registration {
    Written,    // the entry was written
    Present,    // the set's own entry was already there
    NoName,     // the set has no name (message shown)
    NameTaken,  // another set is registered under the name (message shown)
    Failed,     // the write failed
};

// Writes the directory entry of the set `name` into the open node file unless the set's own
// entry is there already: kind 0, flag -1, sent at 0, the set's directory as sender, nothing
// else. An entry of that name that records another directory belongs to another set: the name
// is taken.
Registration RegisterSet(const NodePlace& place, isam::Handle node, const QString& name);

// Renames the set's entry in the node file from `oldName` to `newName`: registers the new name,
// deletes the old entry and moves every message addressed to the old name to the new one.
// Nothing happens when the names are equal ignoring letter case. When the new name belongs to
// another set, the old entry and its messages stay as they are. A node file that cannot be
// opened (or created) leaves everything unchanged; a storage failure afterwards is shown. True
// when the set is registered under the new name afterwards.
bool RenameSetInNode(const NodePlace& place, const QString& oldName, const QString& newName);

}  // namespace oravel

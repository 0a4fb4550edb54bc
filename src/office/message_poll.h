#pragma once
// The message poll: reads the next message addressed to this set from the shared node file, lets
// the person decide on it in the Event Notification window, stores what was accepted in this
// set, deletes the message and posts the acknowledgement the sender asked for.
//
// Several programs may poll one node file at the same moment, two copies of one set among them,
// and a program may be killed at any instant. So an accepted item is stored first, in a way a
// second storing finds it already there (the same appointment in its slot, the same to-do item
// under its key, the same listing under its name, the same note in "enotes.txt"), and only then
// is the message deleted; the delete is the claim, and only the copy whose delete removed the
// message posts the acknowledgement.

#include <QDateTime>
#include <QString>
#include <functional>

#include "office/node_messages.h"

namespace oravel {

class RequestLogic;

// How the Event Notification window is shown.
enum class EventMode { Receive, Send };

// What the person chose in the Event Notification window.
struct EventChoice {
    enum Button {
        Accept,
        Reject,
        Later
    } button = Later;  // "OK..."; "Reject it"; "Do Not Disturb"/"Cancel"
    QString comment;   // the attached comment ("~~~" when cancelled)
    int flag = 0;     // 0 no acknowledgement, 1 asked for, 3 accepted and owed, 4 rejected and owed
    int kind = 0;     // MsgKind::ReplyInProgress when an uNote was answered
    QString replyTo;  // the sender of the note answered
};

// Shows a message in the window and returns the choice; `view.readable` false disables adding.
using EventShower = std::function<EventChoice(const MessageView& view, const NetMessage& message)>;

// Appends a received note to "enotes.txt" of `dataDir`: "Note from: " sender " - " the moment
// ("General Date"), then the text, each line ending in CR LF. A note already there is not
// written again. The file is rewritten atomically under a lock file, so two programs never
// interleave; false when it could not be written.
bool SaveReceivedNote(const QString& dataDir, const NetMessage& note);
inline constexpr char kNotesFile[] = "enotes.txt";

// How long "Do Not Disturb" pauses the poll.
inline constexpr int kPauseMinutes = 30;

struct PollContext {
    CalendarFiles& files;
    RequestLogic& requests;  // stores accepted items in `files`
    QString nodeDir;
    std::function<QString()> setName;  // the set's name in the node file, read at each poll
    const int* timeStyle = nullptr;
    std::function<QString()> sound;  // the alarm sound played for a message; may be empty
};

class MessagePoll {
  public:
    MessagePoll(PollContext context, EventShower show);

    // One poll (the minute tick's step): true when a message was shown. Nothing happens
    // while a "Do Not Disturb" pause lasts. Messages left in the file (kept for later, refused
    // on storing) are passed over until the next round, so they never hold up those behind.
    bool Poll();
    // "Check Now": polls until no message is left for this round; ends the pause first.
    void CheckNow();

    bool Paused() const;
    QDateTime PausedUntil() const { return pausedUntil_; }

    // Runs between storing an accepted item and deleting its message (tests kill the program
    // there).
    std::function<void()> afterStored;

  private:
    enum class Stored { Yes, Refused, Failed };
    Stored StoreItem(const NetMessage& message, const QString& comment);
    bool NextMessage(const NodePlace& place, isam::Handle node, const QString& name, QString& key,
                     NetMessage& message);

    PollContext context_;
    EventShower show_;
    QDateTime pausedUntil_;
    QString passedKey_;          // the last message of this round left in the file
    int stampFailureShown_ = 0;  // the failure of the last-seen write last shown
};

}  // namespace oravel

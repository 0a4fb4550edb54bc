#pragma once
// One calendar set of an office, as one running program sees it: its own engine, scripted host
// and files in a directory below a shared node directory, the request logic that stores what it
// accepts, and the message poll with a queue of the person's choices. Used by the office tests
// and by the second program of those tests (tests/peer/office_peer.cpp).

#include <QDir>
#include <deque>
#include <memory>

#include "office/message_poll.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "requests/request_logic.h"
#include "store/access.h"
#include "store/records.h"

namespace oravel::test {

struct Desk {
    Desk(const QString& nodeDirectory, const QString& directory, const QString& setName)
        : nodeDir(NormalizeDir(nodeDirectory)), name(setName) {
        files.place.dataDir = NormalizeDir(nodeDir + directory);
        files.place.configDir = files.place.dataDir + "config/";
        QDir().mkpath(files.place.configDir);
    }
    ~Desk() { Close(); }

    // Opens (creating) the appointment and to-do files and the White Pages; false on failure.
    bool Open() {
        const QString& data = files.place.dataDir;
        host.QueueInput(name + "'s set");
        return OpenOrCreate(files, data + kApptSet, files.appt, kApptFormat) == 0 &&
               OpenOrCreate(files, data + kTodoSet, files.todo, kTodoFormat) == 0 &&
               OpenOrCreate(files, data + kPhoneSet, files.phone, kPhoneFormat) == 0;
    }
    void Close() {
        for (isam::Handle* h : {&files.appt, &files.todo, &files.phone})
            if (*h != isam::kNoHandle) {
                (void)engine->VMXClose(*h);
                *h = isam::kNoHandle;
            }
    }
    NodePlace Place() { return {*engine, host, nodeDir, files.place.dataDir}; }

    // The next choice in the Event Notification window; with none queued the window is left
    // with "Do Not Disturb".
    void Choose(EventChoice::Button button, int flag = 0, const QString& comment = QString()) {
        EventChoice choice;
        choice.button = button;
        choice.flag = flag;
        choice.comment = comment;
        choices.push_back(choice);
    }
    void Reply(const QString& comment, bool send = true) {
        EventChoice choice;
        choice.button = send ? EventChoice::Accept : EventChoice::Later;
        choice.kind = MsgKind::ReplyInProgress;
        choice.comment = comment;
        choices.push_back(choice);
    }

    QString nodeDir;
    QString name;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files{*engine, host};
    int timeStyle = 0;
    RequestLogic requests{files, &timeStyle, nullptr};
    std::deque<EventChoice> choices;
    QList<MessageView> shown;
    MessagePoll poll{PollContext{files, requests, nodeDir, [this] { return name; }, &timeStyle, {}},
                     [this](const MessageView& view, const NetMessage&) {
                         shown << view;
                         if (choices.empty()) return EventChoice{};
                         EventChoice choice = choices.front();
                         choices.pop_front();
                         return choice;
                     }};
};

}  // namespace oravel::test

/*
 * Lists the node's users and sends them notes or items dropped from elsewhere in the program. Both
 * ways of sending take their receivers from the current selection, build one message and post it
 * through SendToUsers. Row n of the widget matches entry n of users_, and a selected distribution
 * list is replaced at once by its members, so receivers are single users. An event filter on the
 * list and its viewport supplies the Delete key and the drops.
 */
#include "ui/office/user_directory.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include "office/node_messages.h"
#include "ui/office/event_window.h"

namespace oravel {

// The owner sets the callbacks after construction, so the button handlers test them at each click;
// an empty one makes its button do nothing.
UserDirectoryPane::UserDirectoryPane(MainState& state, QString nodeDir, QWidget* parent)
    : QWidget(parent), state_(state), nodeDir_(std::move(nodeDir)) {
    setObjectName("UserDirectory");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName("lstUsers");
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setAcceptDrops(true);
    list_->viewport()->setAcceptDrops(true);
    // Qt delivers drag and drop to the viewport of a scroll area but key presses to the list
    // itself, so the filter is installed on both.
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    sendNote_ = new QPushButton("Send uNote", this);
    sendNote_->setObjectName("cmdSendNote");
    auto* check = new QPushButton("Check Now", this);
    check->setObjectName("cmdCheckNow");
    auto* doneButton = new QPushButton("Done", this);
    doneButton->setObjectName("cmdDone");
    for (QPushButton* b : {sendNote_, check, doneButton}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(sendNote_, &QPushButton::clicked, this, &UserDirectoryPane::SendNote);
    connect(check, &QPushButton::clicked, this, [this] {
        if (checkNow) checkNow();
    });
    connect(doneButton, &QPushButton::clicked, this, [this] {
        if (done) done();
    });
    connect(list_, &QListWidget::itemSelectionChanged, this, &UserDirectoryPane::SelectionChanged);
}

// Starts with nothing selected, and leaves the owner out so that nobody sends to himself. Signals
// are blocked because the old users_ no longer matches the rows once the list is cleared.
void UserDirectoryPane::Fill() {
    const QSignalBlocker blocker(list_);
    list_->clear();
    users_ = TimeBarUsers(state_.files.engine,
                          UserLines(state_.files, nodeDir_, state_.owner, /*leaveOwnOut=*/true));
    for (const TimeBarUser& user : users_) {
        auto* item = new QListWidgetItem(user.name, list_);
        item->setToolTip(user.isList ? ListMembers(user.directory).join(", ") : user.directory);
    }
}

void UserDirectoryPane::SelectionChanged() {
    if (selecting_) return;
    // The setSelected calls below emit itemSelectionChanged again; the flag makes those nested
    // calls return at once.
    selecting_ = true;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (!item->isSelected() || row >= users_.size() || !users_[row].isList) continue;
        item->setSelected(false);
        for (int member : ListMemberPositions(users_, users_[row].directory))
            list_->item(member)->setSelected(true);
    }
    selecting_ = false;
}

QStringList UserDirectoryPane::SelectedUsers() const {
    QStringList names;
    for (int row = 0; row < list_->count() && row < users_.size(); ++row)
        if (list_->item(row)->isSelected() && !users_[row].isList) names << users_[row].name;
    return names;
}

// One receiver is shown by name, several as "Distribution". An empty list would give
// "Distribution" too, but both callers have refused it before.
QString UserDirectoryPane::ToText(const QStringList& users) const {
    return users.size() == 1 ? users.first() : QStringLiteral("Distribution");
}

// An accepted dialog with an empty text sends nothing, since a note has no other content. Success
// is reported only if the call returned Ok and at least one copy was posted.
void UserDirectoryPane::SendNote() {
    Host& host = state_.files.host;
    const QStringList users = SelectedUsers();
    if (users.isEmpty()) {
        host.Message(kSelectNamesFirst);
        return;
    }
    const QString to = ToText(users);
    const EventChoice choice =
        AskToSend(host, this, MessageKindText(MsgKind::Note), state_.owner, to, QString());
    if (choice.button != EventChoice::Accept || choice.comment.isEmpty()) return;
    NetMessage note;
    note.Msg_Kind = MsgKind::Note;
    note.Msg_Flag = choice.flag;
    note.Reply_Text = choice.comment;
    const SendResult sent =
        SendToUsers({state_.files.engine, host, nodeDir_, state_.files.place.dataDir}, state_.owner,
                    users, note);
    if (sent.code == isam::code::Ok && sent.posted > 0)
        host.Message("Your Note has been sent to " + to);
}

// Packs the stored item once and posts the same payload to all receivers. Yes asks for a note
// first, No sends without one, and Cancel in either dialog leaves everything as it was.
void UserDirectoryPane::SendItem(const DragItem& dragged, bool move) {
    Host& host = state_.files.host;
    const QStringList users = SelectedUsers();
    if (users.isEmpty()) {
        host.Message(kSelectNamesFirst);
        return;
    }
    const PackedItem item =
        PackStoredItem(state_.files, dragged.tag, dragged.text, state_.timeStyle);
    // Kind 0 means there is nothing that could be sent, so the question is not even asked.
    if (item.kind == 0) return;
    const Answer answer = host.Message(
        (move ? "Moving " : "Copying ") + item.description + "\rWould you like to add a note?",
        MsgStyle::YesNoCancel + MsgStyle::Question);
    if (answer == Answer::Cancel) return;
    NetMessage message;
    message.Msg_Kind = item.kind;
    message.Payload = item.payload;
    if (answer == Answer::Yes) {
        const EventChoice choice = AskToSend(host, this, MessageKindText(item.kind), state_.owner,
                                             ToText(users), item.description);
        if (choice.button != EventChoice::Accept) return;
        message.Reply_Text = choice.comment;
        message.Msg_Flag = choice.flag;
    }
    const SendResult sent =
        SendToUsers({state_.files.engine, host, nodeDir_, state_.files.place.dataDir}, state_.owner,
                    users, message);
    // Leaving here keeps the item in this set, which matters for a move: it must not be deleted
    // when nothing reached a receiver.
    if (sent.code != isam::code::Ok || sent.posted == 0) return;
    // A move deletes the item only once every copy is posted.
    if (move && RemoveSentItem(state_.files, dragged.tag, dragged.text) == isam::code::Ok &&
        itemsChanged)
        itemsChanged();
    host.Message("Your item has been successfully sent!");
}

void UserDirectoryPane::DeleteSelected() {
    QStringList keys;
    for (int row = 0; row < list_->count() && row < users_.size(); ++row)
        if (list_->item(row)->isSelected()) keys << users_[row].name;
    if (keys.isEmpty()) return;
    Host& host = state_.files.host;
    if (host.Message(kDeleteUsersQuestion, MsgStyle::YesNo + MsgStyle::Question) != Answer::Yes)
        return;
    (void)DeleteDirectoryEntries({state_.files.engine, host, nodeDir_, state_.files.place.dataDir},
                                 keys);
    Fill();
}

// Returning true ends the handling of an event, so the list never sees the Delete key or the drags
// taken here. Drags of a foreign format return false and go on to the list's own handling.
bool UserDirectoryPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    if (watched != list_->viewport()) return QWidget::eventFilter(watched, event);
    const auto carries = [](const QMimeData* data) {
        return data && data->hasFormat(QString::fromLatin1(kDragMimeType));
    };
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast serves
            // both cases.
            auto* drag = static_cast<QDropEvent*>(event);
            if (!carries(drag->mimeData())) return false;
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!carries(drop->mimeData())) return false;
            // Reported as a copy even with Ctrl held, so the drag source has no move to complete;
            // SendItem does the deleting itself.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // An existing selection wins over the row under the pointer. Otherwise setSelected
            // runs SelectionChanged before it returns, so a drop on a distribution list goes to
            // its members.
            if (SelectedUsers().isEmpty())
                if (QListWidgetItem* under = list_->itemAt(drop->position().toPoint()))
                    under->setSelected(true);
            const DragItem item =
                DragItem::Decode(drop->mimeData()->data(QString::fromLatin1(kDragMimeType)));
            SendItem(item, state_.CtrlHeld());
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

}  // namespace oravel

#pragma once
// Carrying out the add and search requests of other programs on the open calendar set, without
// any window: the D-Bus service of the running program and oravel-cli working on a data
// directory both come here, and so do items accepted from other calendar sets. What the main
// window must do afterwards (refill a list, open a dialog, dial) it hooks in.
//
// Messages go through the files' host: the running program shows them, oravel-cli prints them
// on standard error. A refused request changes nothing.

#include <QString>
#include <functional>

#include "requests/request_text.h"
#include "store/access.h"
#include "store/categories.h"

namespace oravel {

struct MainState;

// What the main window does after a request; every hook may be empty (no window).
struct RequestHooks {
    std::function<void()> appointmentsChanged;  // refill the appointment list and month marks
    std::function<void()> toDosChanged;         // refill the to-do list
    std::function<void()> listingsChanged;      // reload the telephone list
    // Shows book 1 (White Pages) or 2 (Yellow Pages) in the telephone pane; the engine's code.
    // Empty: the book is switched in the files alone (ShowBook).
    std::function<int(int book)> showBook;
    // A search with no action opens the last appointment or to-do item found (by key), or the
    // first listing found (by name) in its dialog.
    std::function<void(const QString& key)> openAppointment;
    std::function<void(const QString& key)> openToDo;
    std::function<void(const QString& name)> openListing;
    // A book search with action "2" dials the first listing's preferred number.
    std::function<void(const QString& number, const QString& name)> dial;
};

// What one request did.
struct RequestOutcome {
    bool accepted = false;  // false: refused, nothing was stored
    QString message;        // why it was refused, or what went wrong while storing
    QString result;         // a search's result text (also "0" when it found nothing)
    int written = 0;        // records an add stored
    bool shown = false;     // the message has been shown through the host already
    // Accepted for now: its record waits in the batch's engine to be written with those of
    // the lines after it, and how that went is reported then (RequestEngine::Gather).
    bool pending = false;
};

// The refusal of a request whose write failed with engine code `result`.
QString StorageMessage(int result);

class RequestEngine;

// Refused while another request waits for a lock (the busy retry lets other calls in).
inline constexpr char kRequestBusyMessage[] = "Another request is still being carried out.";

class RequestLogic {
  public:
    // `timeStyle` and `phoneFilter` are read at every request, so the owner's later changes
    // apply; `phoneFilter` may be null (no filter).
    RequestLogic(CalendarFiles& files, const int* timeStyle, const CategoryFilter* phoneFilter,
                 RequestHooks hooks = {});
    // Bound to the main window's state: its time style and telephone-pane filter.
    explicit RequestLogic(MainState& state, RequestHooks hooks = {});

    RequestHooks& Hooks() { return hooks_; }

    // Runs the request poked into `item`. An empty text does nothing (and is accepted).
    // Hooks run before it returns; a hook that opens a dialog should post it (a queued call) so
    // the client waiting on the request gets its answer at once.
    RequestOutcome Run(RequestItem item, const QString& text);

    RequestOutcome AddAppointment(const QString& text);
    RequestOutcome AddToDo(const QString& text);
    RequestOutcome AddListing(const QString& text);
    RequestOutcome Search(const QString& text);

    // The result of the last search: read back by the client.
    const QString& Result() const { return result_; }

  private:
    RequestParseOptions Options() const;
    // Writes what the batch's engine gathered, before a request that is not gathered itself.
    void SettleGathered();
    RequestOutcome Refuse(const QString& message);
    RequestOutcome SearchRecords(const SearchRequest& request);
    RequestOutcome SearchBook(const SearchRequest& request);

    CalendarFiles& files_;
    const int* timeStyle_;
    const CategoryFilter* phoneFilter_;
    RequestHooks hooks_;
    RequestEngine* gathering_;  // the engine of a batch, which may gather adds; else null
    QString result_;
    bool running_ = false;
};

}  // namespace oravel

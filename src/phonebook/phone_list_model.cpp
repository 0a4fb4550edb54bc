#include "phonebook/phone_list_model.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "platform/isam/keys.h"
#include "store/access.h"
#include "store/records.h"

namespace oravel {

namespace {

namespace code = isam::code;
namespace op = isam::op;

// Position of `Categories` in a telephone record.
constexpr int kCategoriesField = 23;

// Rows read at a time, and cached pages of them (the lines in view and a little around).
constexpr int kPageRows = 64;
// Rows listed before the book is counted: more than a screen holds.
constexpr int kFirstRows = 4 * kPageRows;
constexpr size_t kCachedPages = 32;
// A walk notes a known row at least this often, so that a part of the book walked once is a
// short walk from anywhere in it.
constexpr int kMarkSpacing = 256;
// Rows walked each way before a search for a row turns round; doubled at each turn.
constexpr int kFirstTurn = 32;
// A walk this long shows the hourglass: it is a part of a large book not seen yet.
constexpr int kLongWalk = 20000;
// A page farther than this from every known row is found by its position in the book, where
// the book can be read by position: walking there would read more.
constexpr int kFarRows = 4096;

// Whether `key` begins with `text` when both are put in upper case as the book puts its keys,
// which keeps the keys beginning with a text together in the book's order.
bool BeginsWithInUpperCase(const QString& key, const QString& text) {
    return isam::FoldKey(key).startsWith(isam::FoldKey(text));
}

}  // namespace

int CompareListingKeys(const QString& a, const QString& b) {
    // The folded forms' UTF-8 bytes compare as their code points do, as in the book.
    return isam::FoldKey(a).compare(isam::FoldKey(b));
}

// --- The rows of a book, read as they are asked for --------------------------------------------

// A key's row is the number of keys before it (VmxCountBelow), and a far row's key is read by
// its position (VmxKeyAt); a page is then walked key by key from a row whose key is known: a
// mark. Marks are kept sorted by row and found by key through a hash; every page read leaves
// one at its first row, and every walk one at least every kMarkSpacing rows. The start and the
// end of the book are the walks' other two starting points. A book that cannot be read by
// position (another backend) has its rows found by walking from the nearest mark.
//
// The book is not counted when it is opened (counting reads every key's entry): the list holds
// its first kFirstRows rows, and the rest are listed once the count is asked for, when the list
// is scrolled to its end or a row beyond them is wanted.
class BookRows {
  public:
    struct Mark {
        int row = 0;
        QString key;
    };
    // Where a key stands in the book: the number of records before it (its row when the book
    // holds it), whether the book holds it and its stored spelling, and the rows learnt on
    // the way there (rows as they are once the change being taken in is applied).
    struct Place {
        int row = 0;
        bool present = false;
        QString stored;
        std::vector<Mark> learnt;
    };

    BookRows(isam::Engine& engine, Host& host, isam::Handle handle)
        : engine_(engine), host_(host), handle_(handle) {}

    // The rows listed.
    int Listed() const { return listed_; }
    // Whether every record of the book is listed.
    bool Counted() const { return total_ >= 0; }
    // The first failed read's code, 0 while none failed.
    int Error() const { return error_; }

    // Lists the first rows of the book; the engine's code.
    int Open() {
        QStringList keys;
        const Walked walked =
            Walk(kBefore, {}, kFirstRows - 1, [&](int, const QString& key) { keys.append(key); });
        if (walked == Walked::Failed) return error_;
        listed_ = int(keys.size());
        if (listed_ < kFirstRows) total_ = listed_;
        for (int first = 0; first < listed_; first += kPageRows)
            pages_[first / kPageRows] = keys.mid(first, kPageRows);
        if (listed_ > 0) AddMark(0, keys.first());
        return code::Ok;
    }

    // Counts the book; afterwards every record is listed once the caller lists the rest
    // (ListRest). The engine's code.
    int Count() {
        if (Counted()) return code::Ok;
        int records = 0;
        const int result = CountInBook(records);
        if (result == code::Ok) total_ = std::max(records, listed_);
        return result;
    }
    // The rows counted but not listed yet, which ListRest lists.
    int Unlisted() const { return Counted() ? total_ - listed_ : 0; }
    void ListRest() {
        listed_ = std::max(listed_, total_);
        // A page cut short at the old end is read again.
        std::erase_if(pages_, [](const auto& page) { return page.second.size() < kPageRows; });
    }

    // A keys-only read of the book; busy answers are retried.
    int Lookup(int operation, const QString& searchKey, QString& found) {
        QString indexKey;
        const int result = RetryWhileBusy(host_, [&] {
            return engine_.VMXGet(handle_, 0, operation + op::KeysOnly, searchKey, indexKey, found,
                                  unused_);
        });
        return Failed(result);
    }

    QString KeyAt(int row) {
        if (row < 0 || row >= listed_) return {};
        const int page = row / kPageRows;
        auto it = pages_.find(page);
        if (it == pages_.end()) {
            ReadPage(page);
            it = pages_.find(page);
            if (it == pages_.end()) return {};
        }
        return it->second.value(row - page * kPageRows);
    }

    // Whether the row of `key` is known (a mark, or a page read).
    bool Knows(const QString& key) const {
        if (rows_.contains(key)) return true;
        for (const auto& [page, keys] : pages_)
            if (keys.contains(key)) return true;
        return false;
    }

    // Finds where `key` stands. `shift` is how far the rows after that place have moved since
    // the marks were noted: 1 when the key has just been added, -1 when it has just been
    // removed, else 0. The walk goes both ways from the key, turning at growing distances,
    // and stops at the first mark or end of the book it meets (the end only tells the place
    // once the book is counted). False when a read failed.
    bool Locate(const QString& key, int shift, Place& place) {
        place = Place();
        QString found;
        int result = Lookup(op::Exact, key, found);
        if (result != code::Ok && result != code::NoRecord) return false;
        place.present = result == code::Ok;
        if (place.present) place.stored = found;
        const int present = place.present ? 1 : 0;

        // The row straight from the book, which already holds the change being taken in,
        // unless known rows close around the key make the walk between them shorter.
        qint64 below = 0;
        result = NearKnownRows(key) ? code::InvalidKey : RetryWhileBusy(host_, [&] {
            return engine_.VmxCountBelow(handle_, key, below);
        });
        if (result == code::Ok) {
            place.row = int(below);
            if (place.present) place.learnt.push_back({place.row, place.stored});
            return true;
        }
        if (result != code::InvalidKey) {
            Failed(result);
            return false;
        }

        // One direction of the walk: where it stands, how far it went, what it passed.
        struct Side {
            int operation;
            QString from;
            int walked = 0;
            std::vector<Mark> seen;
            int markRow = -1;  // the mark it stopped at, -1 when it stopped at the end
        };
        Side back{op::Previous, place.present ? found : key, 0, {}, -1};
        Side ahead{op::Next, back.from, 0, {}, -1};
        enum State { Going, Stopped, Failed };
        LongWalk hourglass(host_);
        // Walks `side` `turn` records further, stopping at a mark or the end.
        const auto walk = [&](Side& side, int turn) -> State {
            result = Lookup(op::Exact, side.from, found);
            if (result != code::Ok && result != code::NoRecord) return Failed;
            for (int i = 0; i < turn; ++i) {
                result = Lookup(side.operation, {}, found);
                if (result == code::NoRecord) return Stopped;
                if (result != code::Ok) return Failed;
                ++side.walked;
                side.from = found;
                hourglass.Step();
                if (const auto mark = rows_.constFind(found); mark != rows_.constEnd()) {
                    side.markRow = *mark;
                    return Stopped;
                }
                if (side.walked % kMarkSpacing == 0) side.seen.push_back({side.walked, found});
            }
            return Going;
        };
        Side* stopped = nullptr;
        for (int turn = kFirstTurn; !stopped; turn *= 2) {
            for (Side* side : {&back, &ahead}) {
                const State state = walk(*side, turn);
                if (state == Failed) return false;
                if (state == Stopped) {
                    stopped = side;
                    break;
                }
            }
        }
        if (stopped == &back) {
            place.row = back.markRow < 0 ? back.walked : back.markRow + back.walked;
        } else if (ahead.markRow >= 0) {
            place.row = ahead.markRow + shift - (ahead.walked - 1) - present;
        } else {
            // The end: the place is counted back from the number of records. A count taken
            // only now includes the change being taken in.
            const bool counted = Counted();
            if (Count() != code::Ok) return false;
            if (!counted) total_ -= shift;
            place.row = total_ + shift - present - ahead.walked;
        }
        // Another program may have changed the book since it was listed.
        place.row = std::max(0, place.row);
        for (const Mark& m : back.seen) place.learnt.push_back({place.row - m.row, m.key});
        for (const Mark& m : ahead.seen)
            place.learnt.push_back({place.row + present + m.row - 1, m.key});
        if (place.present) place.learnt.push_back({place.row, place.stored});
        return true;
    }

    void Learn(const std::vector<Mark>& marks) {
        for (const Mark& m : marks)
            if (m.row >= 0) AddMark(m.row, m.key);
    }

    // Whether a row added at `row` is one of the listed rows (the others come with the count).
    bool ListsAdded(int row) const { return Counted() || row < listed_; }

    // A record added at `row` (the rows from there on move down), removed, or respelled.
    void Inserted(int row, const QString& key) {
        for (auto it = FirstMarkFrom(row); it != marks_.end(); ++it) rows_[it->key] = ++it->row;
        if (ListsAdded(row)) ++listed_;
        if (Counted()) ++total_;
        pages_.clear();
        AddMark(row, key);
    }
    void Removed(int row) {
        auto it = FirstMarkFrom(row);
        if (it != marks_.end() && it->row == row) {
            rows_.remove(it->key);
            it = marks_.erase(it);
        }
        for (; it != marks_.end(); ++it) rows_[it->key] = --it->row;
        if (row < listed_) --listed_;
        if (Counted()) --total_;
        pages_.clear();
    }
    void Respelled(int row, const QString& key) {
        auto it = FirstMarkFrom(row);
        if (it != marks_.end() && it->row == row) rows_.remove(it->key);
        AddMark(row, key);
        if (auto page = pages_.find(row / kPageRows); page != pages_.end()) {
            QStringList& keys = page->second;
            const int at = row - page->first * kPageRows;
            if (at < keys.size()) keys[at] = key;
        }
    }

  private:
    // Shows the hourglass once a walk has gone kLongWalk records, until it ends.
    class LongWalk {
      public:
        explicit LongWalk(Host& host) : host_(host) {}
        void Step() {
            if (++steps_ == kLongWalk) busy_.emplace(host_);
        }

      private:
        Host& host_;
        int steps_ = 0;
        std::optional<BusyPointer> busy_;
    };

    // Walk starts before the first record and after the last.
    static constexpr int kBefore = -1;
    static constexpr int kAfter = std::numeric_limits<int>::max();

    int CountInBook(int& records) {
        isam::FileInfo info;
        const int result = RetryWhileBusy(host_, [&] { return engine_.VmxInfo(handle_, info); });
        records = info.Record_Count;
        return Failed(result);
    }

    // Keeps the first failure; passes every code on.
    int Failed(int result) {
        if (result != code::Ok && result != code::NoRecord && error_ == code::Ok) error_ = result;
        return result;
    }

    std::vector<Mark>::iterator FirstMarkFrom(int row) {
        return std::lower_bound(marks_.begin(), marks_.end(), row,
                                [](const Mark& m, int r) { return m.row < r; });
    }

    void AddMark(int row, const QString& key) {
        if (key.isEmpty()) return;
        if (const auto known = rows_.constFind(key); known != rows_.constEnd()) {
            if (*known == row) return;
            auto stale = FirstMarkFrom(*known);
            if (stale != marks_.end() && stale->key == key) marks_.erase(stale);
            rows_.remove(key);
        }
        auto it = FirstMarkFrom(row);
        if (it != marks_.end() && it->row == row) {
            rows_.remove(it->key);
            it->key = key;
        } else {
            marks_.insert(it, Mark{row, key});
        }
        rows_.insert(key, row);
    }

    void DropMark(int row) {
        auto it = FirstMarkFrom(row);
        if (it == marks_.end() || it->row != row) return;
        rows_.remove(it->key);
        marks_.erase(it);
    }

    enum class Walked { Done, MarkGone, Failed };

    // Walks from the mark at `from` (or kBefore, kAfter) to row `to`, handing every row
    // reached to `reached`. A book shorter than listed ends the walk early.
    template <typename Reached>
    Walked Walk(int from, const QString& fromKey, int to, Reached&& reached) {
        QString found;
        int result;
        if (from == kBefore)
            result = Failed(RetryWhileBusy(host_, [&] { return engine_.VmxBof(handle_); }));
        else if (from == kAfter)
            result = Failed(RetryWhileBusy(host_, [&] { return engine_.VmxEOF(handle_); }));
        else
            result = Lookup(op::Exact, fromKey, found);
        if (result == code::NoRecord && from != kBefore && from != kAfter) {
            DropMark(from);  // removed by another program
            return Walked::MarkGone;
        }
        if (result != code::Ok && result != code::NoRecord) return Walked::Failed;
        int row = from == kAfter ? total_ : from;
        const int step = to > row ? 1 : -1;
        const int operation = step > 0 ? op::Next : op::Previous;
        int sinceMark = 0;
        LongWalk hourglass(host_);
        while (row != to) {
            hourglass.Step();
            result = Lookup(operation, {}, found);
            if (result == code::NoRecord) return Walked::Done;
            if (result != code::Ok) return Walked::Failed;
            row += step;
            reached(row, found);
            if (++sinceMark >= kMarkSpacing) {
                AddMark(row, found);
                sinceMark = 0;
            }
        }
        return Walked::Done;
    }

    // Whether the known rows on either side of `key` lie within kFarRows of each other.
    bool NearKnownRows(const QString& key) const {
        const QByteArray folded = isam::FoldKey(key);
        const auto after = std::lower_bound(
            marks_.begin(), marks_.end(), folded,
            [](const Mark& m, const QByteArray& k) { return isam::FoldKey(m.key) < k; });
        const qint64 before = after != marks_.begin() ? std::prev(after)->row : -1;
        const qint64 next = after != marks_.end() ? after->row
                            : Counted()           ? total_
                                                  : std::numeric_limits<int>::max();
        return next - before <= kFarRows;
    }

    // How many rows lie between `row` and the nearest row whose key is known.
    int NearestKnown(int row) {
        const auto after = FirstMarkFrom(row);
        int nearest = after != marks_.begin() ? row - std::prev(after)->row : row + 1;
        if (after != marks_.end()) nearest = std::min(nearest, after->row - row);
        if (Counted()) nearest = std::min(nearest, total_ - row);
        return nearest;
    }

    // Reads the keys of page `page` from the nearer known row before or after it.
    void ReadPage(int page) {
        const int first = page * kPageRows;
        const int last = std::min(first + kPageRows, listed_) - 1;
        if (first > last) return;
        QStringList keys(last - first + 1);
        const auto into = [&](int row, const QString& key) {
            if (row >= first && row <= last) keys[row - first] = key;
        };
        if (NearestKnown(first) > kFarRows) {
            QString key;
            const int result =
                RetryWhileBusy(host_, [&] { return engine_.VmxKeyAt(handle_, first, key); });
            if (result == code::Ok) {
                AddMark(first, key);
            } else if (result != code::InvalidKey && result != code::NoRecord) {
                Failed(result);
                return;
            }
        }
        Walked walked = Walked::MarkGone;
        while (walked == Walked::MarkGone) {
            const auto after = FirstMarkFrom(first);
            const bool anyBefore = after != marks_.begin();
            const int before = anyBefore ? std::prev(after)->row : kBefore;
            const QString beforeKey = anyBefore ? std::prev(after)->key : QString();
            // Without a count the end of the book is no known row.
            const bool anyAfter = after != marks_.end() || Counted();
            const int next = after != marks_.end() ? after->row : Counted() ? total_ : kAfter;
            const QString nextKey = after != marks_.end() ? after->key : QString();
            if (!anyAfter || first - before <= next - first) {
                walked = Walk(before, beforeKey, last, into);
            } else {
                const int from = after != marks_.end() ? next : kAfter;
                if (next <= last) into(next, nextKey);
                walked = Walk(from, nextKey, first, into);
                if (walked == Walked::Done && next < last) walked = Walk(from, nextKey, last, into);
            }
        }
        if (walked == Walked::Failed) return;
        if (pages_.size() >= kCachedPages) {
            // The page farthest from this one goes.
            auto farthest = pages_.begin();
            if (std::abs(pages_.rbegin()->first - page) > std::abs(farthest->first - page))
                farthest = std::prev(pages_.end());
            pages_.erase(farthest);
        }
        AddMark(first, keys.first());
        pages_[page] = std::move(keys);
    }

    isam::Engine& engine_;
    Host& host_;
    isam::Handle handle_;
    isam::Fields unused_;  // keys-only reads leave the record alone
    int listed_ = 0;
    int total_ = -1;  // the records of the book, -1 until counted
    int error_ = code::Ok;
    std::vector<Mark> marks_;   // by row
    QHash<QString, int> rows_;  // the row of each mark's key
    std::map<int, QStringList> pages_;
};

// --- The model -----------------------------------------------------------------------------------

PhoneListModel::PhoneListModel(QObject* parent) : QAbstractListModel(parent) {}

PhoneListModel::~PhoneListModel() = default;

int PhoneListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return book_ ? book_->Listed() : int(keys_.size());
}

QVariant PhoneListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return KeyAt(index.row());
}

Qt::ItemFlags PhoneListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

bool PhoneListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && book_ && !book_->Counted();
}

void PhoneListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid()) ListAll();
}

int PhoneListModel::ListAll() {
    if (!book_) return int(keys_.size());
    if (book_->Count() != code::Ok) ReportReadError();
    ListCounted();
    return book_->Listed();
}

void PhoneListModel::ListCounted() {
    if (!book_ || book_->Unlisted() <= 0) return;
    const int first = book_->Listed();
    beginInsertRows(QModelIndex(), first, first + book_->Unlisted() - 1);
    book_->ListRest();
    endInsertRows();
}

int PhoneListModel::Load(isam::Engine& engine, Host& host, isam::Handle handle,
                         const CategoryFilter& filter) {
    errorTold_ = false;
    if (handle == isam::kNoHandle) {
        Clear();
        return code::Ok;
    }
    if (!filter.Active()) {
        auto rows = std::make_unique<BookRows>(engine, host, handle);
        const int result = rows->Open();
        beginResetModel();
        book_ = std::move(rows);
        keys_.clear();
        endResetModel();
        return result;
    }
    // The categories are in the records: one walk of the whole book.
    QStringList keys;
    isam::FileInfo info;
    if (engine.VmxInfo(handle, info) == code::Ok && info.Record_Count > 0)
        keys.reserve(info.Record_Count);
    int result = RetryWhileBusy(host, [&] { return engine.VmxBof(handle); });
    QString indexKey, key;
    isam::Fields record;
    while (result == code::Ok) {
        result = RetryWhileBusy(host, [&] {
            return engine.VMXGet(handle, 0, op::Next, QString(), indexKey, key, record);
        });
        if (result != code::Ok) break;
        if (filter.Passes(record.value(kCategoriesField).toString())) keys.append(key);
    }
    SetKeys(std::move(keys));
    return result == code::NoRecord ? code::Ok : result;
}

void PhoneListModel::SetKeys(QStringList keys) {
    beginResetModel();
    book_.reset();
    keys_ = std::move(keys);
    endResetModel();
}

void PhoneListModel::Clear() { SetKeys({}); }

QString PhoneListModel::KeyAt(int row) const {
    if (!book_) return row >= 0 && row < keys_.size() ? keys_[row] : QString();
    const QString key = book_->KeyAt(row);
    ReportReadError();
    return key;
}

void PhoneListModel::ReportReadError() const {
    if (errorTold_ || !book_ || book_->Error() == code::Ok) return;
    errorTold_ = true;
    emit const_cast<PhoneListModel*>(this)->readFailed(book_->Error());
}

int PhoneListModel::LowerBound(const QString& key) const {
    const QByteArray folded = isam::FoldKey(key);
    const auto it = std::lower_bound(
        keys_.cbegin(), keys_.cend(), folded,
        [](const QString& line, const QByteArray& wanted) { return isam::FoldKey(line) < wanted; });
    return int(it - keys_.cbegin());
}

void PhoneListModel::Respell(int row, const QString& key) {
    // Noted even beyond the listed rows: the listing's row is known from now on.
    const bool listed = row < book_->Listed();
    const bool changed = listed && book_->KeyAt(row) != key;
    book_->Respelled(row, key);
    if (changed) emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

int PhoneListModel::Insert(const QString& key) {
    if (book_) {
        QString stored;
        if (book_->Lookup(op::Exact, key, stored) != code::Ok) {
            ReportReadError();
            return -1;
        }
        // A listing whose row is known was listed already: rewritten, in another letter case.
        const bool added = !book_->Knows(stored);
        BookRows::Place place;
        if (!book_->Locate(key, added ? 1 : 0, place)) {
            ReportReadError();
            return -1;
        }
        const int row = place.row;
        if (!added) {
            Respell(row, place.stored);
        } else if (book_->ListsAdded(row)) {
            beginInsertRows(QModelIndex(), row, row);
            book_->Inserted(row, place.stored);
            endInsertRows();
        } else {
            book_->Inserted(row, place.stored);
        }
        book_->Learn(place.learnt);
        ListCounted();
        return row;
    }
    const int row = LowerBound(key);
    if (row < keys_.size() && CompareListingKeys(keys_[row], key) == 0) {
        if (keys_[row] != key) {
            keys_[row] = key;
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {Qt::DisplayRole});
        }
        return row;
    }
    beginInsertRows(QModelIndex(), row, row);
    keys_.insert(row, key);
    endInsertRows();
    return row;
}

bool PhoneListModel::Remove(const QString& key) {
    if (book_) {
        QString stored;
        const int held = book_->Lookup(op::Exact, key, stored);
        BookRows::Place place;
        if ((held != code::Ok && held != code::NoRecord) ||
            !book_->Locate(key, held == code::Ok ? 0 : -1, place)) {
            ReportReadError();
            return false;
        }
        const int row = place.row;
        bool removed = false;
        if (place.present) {
            // Still in the book under another spelling: the line stays and takes it.
            Respell(row, place.stored);
        } else if (row < book_->Listed()) {
            beginRemoveRows(QModelIndex(), row, row);
            book_->Removed(row);
            endRemoveRows();
            removed = true;
        } else {
            book_->Removed(row);
        }
        book_->Learn(place.learnt);
        ListCounted();
        return removed;
    }
    const int row = Find(key);
    if (row < 0) return false;
    beginRemoveRows(QModelIndex(), row, row);
    keys_.removeAt(row);
    endRemoveRows();
    return true;
}

int PhoneListModel::Find(const QString& key) const {
    if (book_) {
        QString stored;
        BookRows::Place place;
        if (key.isEmpty() || book_->Lookup(op::Exact, key, stored) != code::Ok ||
            !book_->Locate(key, 0, place)) {
            ReportReadError();
            return -1;
        }
        book_->Learn(place.learnt);
        auto* self = const_cast<PhoneListModel*>(this);
        self->ListCounted();
        // A row beyond those listed brings the rest of the book into the list.
        if (place.row >= book_->Listed()) self->ListAll();
        return place.row < book_->Listed() ? place.row : -1;
    }
    const int row = LowerBound(key);
    return row < keys_.size() && CompareListingKeys(keys_[row], key) == 0 ? row : -1;
}

int PhoneListModel::FindPrefix(const QString& text) const {
    if (text.isEmpty()) return -1;
    if (book_) {
        // The first key not below the text, if it begins with it.
        QString first;
        int result = book_->Lookup(op::Exact, text, first);
        if (result == code::NoRecord) result = book_->Lookup(op::Next, {}, first);
        ReportReadError();
        if (result != code::Ok || !BeginsWithInUpperCase(first, text)) return -1;
        return Find(first);
    }
    // Keys beginning with the text follow one another from the first key not below it.
    const int row = LowerBound(text);
    return row < keys_.size() && BeginsWithInUpperCase(keys_[row], text) ? row : -1;
}

}  // namespace oravel

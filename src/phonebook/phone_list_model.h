#pragma once
// The lines of the main window's telephone list: the keys (`Name_as_Listed`) of the book shown,
// in the book's own key order.
//
// Without a filter the lines are read from the book as they are shown: a row's key is read, a
// page of keys at a time, by walking from the nearest row whose key is already known, or from
// the page's first key read by its position when no known row is near. A key's row is the
// number of keys before it, read from the book, so a search or a jump places its row at once.
// Known rows are kept sparsely, so a book of a million listings opens at once and costs little
// memory. The book is counted (which reads every key's index entry) only when the list is
// scrolled past its first rows or a row beyond them is wanted. A change of one listing moves or
// respells one row. With a filter the passing keys are read whole into memory (the
// categories are in the records, so that is one walk of the whole book either way).

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/host/host.h"
#include "platform/isam/isam.h"
#include "store/categories.h"

namespace oravel {

// The order of telephone-book keys: that of their folded forms (each character in upper case,
// one for one), which is the order the storage engine keeps them in. Negative, 0 or positive.
int CompareListingKeys(const QString& a, const QString& b);

class BookRows;

class PhoneListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit PhoneListModel(QObject* parent = nullptr);
    ~PhoneListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Until the book is counted only its first rows are listed; fetching more counts it and
    // lists every record.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Lists the open book `handle` in key order. Without a filter only the record count is
    // read now and the rows as they are asked for; with an active filter the book is walked
    // whole (records, for their categories) and the passing keys are kept. Busy answers are
    // retried. Returns 0, or the engine's code of a failed read (then the lines read so far
    // are kept, or none).
    int Load(isam::Engine& engine, Host& host, isam::Handle handle, const CategoryFilter& filter);
    // Lists `keys`, held in memory; they must already be in key order.
    void SetKeys(QStringList keys);
    void Clear();

    // Whether the rows are read from the book as they are shown (no filter).
    bool ReadsFromBook() const { return book_ != nullptr; }
    // Lists every listing (the book is counted first when it has not been) and returns the
    // number of rows.
    int ListAll();

    // The key of `row`, "" outside the list (or when it cannot be read).
    QString KeyAt(int row) const;

    // The listing `key` has been stored in the book (added, or rewritten in another letter
    // case): its line is put at its place in key order, or respelled when the listing was
    // listed already, and its row returned; -1 when the book does not hold it. Without a book
    // the line is put at its place among the lines held (one with the same key in any letter
    // case takes the new spelling).
    int Insert(const QString& key);
    // The listing `key` has been removed from the book: its line goes. When the book still
    // holds the key (in another letter case) the line takes the stored spelling and stays.
    // False when no line was removed.
    bool Remove(const QString& key);

    // The row of `key` (compared as the book compares keys), -1 when it is not listed.
    int Find(const QString& key) const;
    // The first row whose beginning equals `text` in upper case, -1 when none does (or `text`
    // is empty).
    int FindPrefix(const QString& text) const;

  signals:
    // A read of the book failed with the engine's `code` while rows were being shown; told
    // once per listing (until the next Load).
    void readFailed(int code);

  private:
    // The first row whose key is not below `key`, among the lines held in memory.
    int LowerBound(const QString& key) const;
    // Lists the rows of a book counted meanwhile.
    void ListCounted();
    // The listed `row` takes the spelling `key`.
    void Respell(int row, const QString& key);
    void ReportReadError() const;

    std::unique_ptr<BookRows> book_;  // set while the rows are read from the book
    QStringList keys_;                // the lines, when they are held in memory
    mutable bool errorTold_ = false;
};

}  // namespace oravel

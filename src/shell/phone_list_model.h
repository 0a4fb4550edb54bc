#pragma once
// The lines of the main window's telephone list: the keys (`Name_as_Listed`) of the book shown,
// in the book's own key order, held as plain strings so that a book of a hundred thousand
// entries fills, searches and scrolls at once.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

#include "platform/host/host.h"
#include "platform/isam/isam.h"
#include "store/categories.h"

namespace oravel {

// The order of telephone-book keys: case-insensitive, by the code points of the upper-cased
// texts, which is the order the storage engine keeps them in. Negative, 0 or positive.
int CompareListingKeys(const QString& a, const QString& b);

class PhoneListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit PhoneListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replaces the lines with the keys of the open book `handle` in key order; with an active
    // filter only the listings whose categories pass it. Without a filter only the keys are
    // read; a filter needs the records' categories, so then whole records are read (one walk
    // is far cheaper than a keyed read per listing). Busy answers are retried. Returns 0, or
    // the engine's code of a failed read (the lines read so far are kept).
    int Load(isam::Engine& engine, Host& host, isam::Handle handle, const CategoryFilter& filter);
    // Replaces the lines; `keys` must already be in key order.
    void SetKeys(QStringList keys);
    void Clear();

    const QStringList& Keys() const { return keys_; }
    QString KeyAt(int row) const { return row >= 0 && row < keys_.size() ? keys_[row] : QString(); }

    // Puts `key` at its place in key order and returns its row. A line with the same key (in
    // any letter case) is not doubled: it takes the new spelling.
    int Insert(const QString& key);
    // Removes the line of `key` (in any letter case); false when there is none.
    bool Remove(const QString& key);
    void RemoveRowAt(int row);

    // The row of `key` (compared as the book compares keys), -1 when it is not listed.
    int Find(const QString& key) const;
    // The first row whose beginning equals `text` in upper case, -1 when none does (or `text`
    // is empty).
    int FindPrefix(const QString& text) const;

  private:
    // The first row whose key is not below `key`.
    int LowerBound(const QString& key) const;

    QStringList keys_;
};

}  // namespace oravel

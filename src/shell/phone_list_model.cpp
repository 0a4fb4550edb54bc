/*
 * Fills, searches and edits a sorted list of telephone keys. Load walks the open book with the
 * engine and hands the result to SetKeys, while Insert, Remove, Find and FindPrefix all start from
 * the binary search in LowerBound. That search works only while keys_ stays in the order of
 * CompareListingKeys, so every change has to keep it.
 */
#include "shell/phone_list_model.h"

#include <algorithm>

#include "store/access.h"
#include "store/records.h"

namespace oravel {

namespace {

// Position of `Categories` in a telephone record.
constexpr int kCategoriesField = 23;

// UTF-16 code units compared so that the order is that of the code points (and so of the
// UTF-8 bytes the engine compares): surrogates stand for code points above U+FFFF and must
// sort after U+E000..U+FFFF.
int CompareCodePoints(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const int cx = x[i].unicode();
        const int cy = y[i].unicode();
        if (cx != cy) {
            // Moves the surrogates behind the rest: U+E000 becomes 0xD800 and U+FFFF becomes
            // 0xF7FF, while the surrogate 0xD800 becomes 0xF800 and 0xDFFF becomes 0xFFFF.
            auto rank = [](int c) { return c < 0xD800 ? c : c >= 0xE000 ? c - 0x800 : c + 0x2000; };
            return rank(cx) - rank(cy);
        }
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace

int CompareListingKeys(const QString& a, const QString& b) {
    return CompareCodePoints(a.toUpper(), b.toUpper());
}

PhoneListModel::PhoneListModel(QObject* parent) : QAbstractListModel(parent) {}

int PhoneListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(keys_.size());
}

QVariant PhoneListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= keys_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return keys_[index.row()];
    return {};
}

Qt::ItemFlags PhoneListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

// Without a handle the list is emptied and the answer is Ok.
int PhoneListModel::Load(isam::Engine& engine, Host& host, isam::Handle handle,
                         const CategoryFilter& filter) {
    QStringList keys;
    int result = isam::code::Ok;
    if (handle != isam::kNoHandle) {
        isam::FileInfo info;
        if (engine.VmxInfo(handle, info) == isam::code::Ok && info.Record_Count > 0)
            keys.reserve(info.Record_Count);
        const bool filtered = filter.Active();
        const int operation = filtered ? isam::op::Next : isam::op::Next + isam::op::KeysOnly;
        int code = RetryWhileBusy(host, [&] { return engine.VmxBof(handle); });
        QString indexKey, key;
        isam::Fields record;
        while (code == isam::code::Ok) {
            code = RetryWhileBusy(host, [&] {
                return engine.VMXGet(handle, 0, operation, QString(), indexKey, key, record);
            });
            if (code != isam::code::Ok) break;
            // A listing that fails the filter leaves `code` at Ok, so the walk goes on to the next
            // one.
            if (filtered && !filter.Passes(record.value(kCategoriesField).toString())) continue;
            keys.append(key);
        }
        // NoRecord is the normal end of the walk, so it is not reported as a failure.
        if (code != isam::code::NoRecord) result = code;
    }
    SetKeys(std::move(keys));
    return result;
}

void PhoneListModel::SetKeys(QStringList keys) {
    beginResetModel();
    keys_ = std::move(keys);
    endResetModel();
}

void PhoneListModel::Clear() { SetKeys({}); }

// The wanted key is upper-cased once, the lines at each comparison. The result equals the number
// of lines when all of them are below the key.
int PhoneListModel::LowerBound(const QString& key) const {
    const QString upper = key.toUpper();
    const auto it = std::lower_bound(keys_.cbegin(), keys_.cend(), upper,
                                     [](const QString& line, const QString& wanted) {
                                         return CompareCodePoints(line.toUpper(), wanted) < 0;
                                     });
    return int(it - keys_.cbegin());
}

int PhoneListModel::Insert(const QString& key) {
    const int row = LowerBound(key);
    if (row < keys_.size() && CompareListingKeys(keys_[row], key) == 0) {
        // An identical spelling changes nothing, so the views get no signal. A new spelling keeps
        // its row, because letter case has no part in the order.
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
    const int row = Find(key);
    if (row < 0) return false;
    RemoveRowAt(row);
    return true;
}

void PhoneListModel::RemoveRowAt(int row) {
    if (row < 0 || row >= keys_.size()) return;
    beginRemoveRows(QModelIndex(), row, row);
    keys_.removeAt(row);
    endRemoveRows();
}

// The bound may also be the next greater key or the end of the list, hence the second comparison.
int PhoneListModel::Find(const QString& key) const {
    const int row = LowerBound(key);
    return row < keys_.size() && CompareListingKeys(keys_[row], key) == 0 ? row : -1;
}

int PhoneListModel::FindPrefix(const QString& text) const {
    if (text.isEmpty()) return -1;
    // Keys beginning with the text follow one another from the first key not below it.
    const int row = LowerBound(text);
    // With "Adams", "Smith" and "Smythe" listed, "sm" gives row 1; "sn" gives the end of the list,
    // so -1.
    return row < keys_.size() && keys_[row].toUpper().startsWith(text.toUpper()) ? row : -1;
}

}  // namespace oravel

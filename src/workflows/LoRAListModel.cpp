/*
 * Keeps the LoRAs and their merge ratios in a list that QML views can show and edit. Edits through
 * setData and direct calls to setRatio meet in the same method, so both notify views alike. Rows
 * are added and removed between the begin and end calls of QAbstractListModel, which keep attached
 * views in step.
 */
#include "LoRAListModel.h"

#include "engine/LocationPath.h"

LoRAListModel::LoRAListModel(QObject *parent) : QAbstractListModel(parent) {}

// The list is flat: a valid parent is an entry, and entries have no children.
int LoRAListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant LoRAListModel::data(const QModelIndex &index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const LoRAInfo &entry = m_entries.at(index.row());
  switch (role) {
  case UrlRole:
    return entry.url;
  case Qt::DisplayRole:
  case FileNameRole:
    return LocationPath::lastComponent(entry.url);
  case RatioRole:
    return entry.ratio;
  default:
    return {};
  }
}

bool LoRAListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (role != RatioRole ||
      !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return false;
  }
  // Text that is no number is refused here, before it could be stored as 0.
  bool ok = false;
  const double ratio = value.toDouble(&ok);
  if (!ok) {
    return false;
  }
  // An unchanged ratio still counts as a successful edit, though setRatio then emits nothing.
  setRatio(index.row(), ratio);
  return true;
}

Qt::ItemFlags LoRAListModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) {
    return QAbstractListModel::flags(index);
  }
  return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QHash<int, QByteArray> LoRAListModel::roleNames() const {
  return {{UrlRole, "url"}, {FileNameRole, "fileName"}, {RatioRole, "ratio"}};
}

// New entries go to the end with ratio 1.0; a URL already in the list is added again as a separate
// row.
void LoRAListModel::append(const QUrl &url) {
  const int row = count();
  beginInsertRows(QModelIndex(), row, row);
  m_entries.append(LoRAInfo{url, 1.0});
  endInsertRows();
  emit countChanged();
}

void LoRAListModel::remove(int row) {
  if (!isRow(row)) {
    return;
  }
  beginRemoveRows(QModelIndex(), row, row);
  m_entries.removeAt(row);
  endRemoveRows();
  emit countChanged();
}

void LoRAListModel::setRatio(int row, double ratio) {
  // Equal values stop here, so a control that writes back the ratio it was just given does not set
  // off another dataChanged.
  if (!isRow(row) || m_entries.at(row).ratio == ratio) {
    return;
  }
  m_entries[row].ratio = ratio;
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {RatioRole});
}

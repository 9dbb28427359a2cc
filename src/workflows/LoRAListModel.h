#pragma once

#include "LoRAInfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The LoRAs to merge into a model conversion, in the order shown. Kept in memory
// only: a new launch starts with an empty list.
class LoRAListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The LoRA list belongs to the model workflow")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  enum Role { UrlRole = Qt::UserRole + 1, FileNameRole, RatioRole };

  explicit LoRAListModel(QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  QHash<int, QByteArray> roleNames() const override;

  Q_INVOKABLE void append(const QUrl &url);
  Q_INVOKABLE void remove(int row);
  Q_INVOKABLE void setRatio(int row, double ratio);

  int count() const { return int(m_entries.size()); }
  const QList<LoRAInfo> &entries() const { return m_entries; }

signals:
  void countChanged();

private:
  bool isRow(int row) const { return row >= 0 && row < count(); }

  QList<LoRAInfo> m_entries;
};

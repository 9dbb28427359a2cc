#pragma once

#include <QAbstractListModel>
#include <QFileInfoList>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The entries of one folder for a chooser to list: folders first, then files,
// each by name ignoring case; hidden entries left out. Files can be left out or
// narrowed to name patterns, which never hide a folder. Listed at once on the
// calling thread, so what it holds is always the folder as last asked for.
class FolderEntries : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl folder READ folder NOTIFY folderChanged)
  Q_PROPERTY(bool showFiles READ showFiles WRITE setShowFiles NOTIFY showFilesChanged)
  Q_PROPERTY(
      QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
  enum Role { FileNameRole = Qt::UserRole + 1, FileUrlRole, FileIsDirRole };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  QUrl folder() const { return m_folder; }
  bool showFiles() const { return m_showFiles; }
  void setShowFiles(bool showFiles);
  QStringList nameFilters() const { return m_nameFilters; }
  void setNameFilters(const QStringList &nameFilters);
  int count() const { return static_cast<int>(m_entries.size()); }

  // Lists `folder` afresh, also when it is the one listed; a folder that
  // cannot be read lists nothing.
  Q_INVOKABLE void list(const QUrl &folder);
  // The row of `location` (a file URL, with or without a trailing slash), -1 when absent.
  Q_INVOKABLE int indexOf(const QUrl &location) const;
  // The file URL of a row; empty outside the list.
  Q_INVOKABLE QUrl urlAt(int row) const;
  Q_INVOKABLE bool isFolderAt(int row) const;

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

signals:
  void folderChanged();
  void showFilesChanged();
  void nameFiltersChanged();
  void countChanged();

private:
  void relist();

  QUrl m_folder;
  bool m_showFiles = true;
  QStringList m_nameFilters;
  QFileInfoList m_entries;
};

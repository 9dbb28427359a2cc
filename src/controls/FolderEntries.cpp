/*
 * Keeps a snapshot of one folder's entries and serves it to views by row, role or URL. Choosing a
 * folder or changing a filter stores the new setting, announces it and then reads the folder again
 * inside a model reset. Lookups use only the snapshot, so a change on disk shows after the next
 * listing.
 */
#include "FolderEntries.h"

#include <QDir>
#include <QFileInfo>

void FolderEntries::setShowFiles(bool showFiles) {
  if (showFiles == m_showFiles) {
    return;
  }
  m_showFiles = showFiles;
  // Sent before the relisting, so a handler that runs directly still sees the old entries.
  emit showFilesChanged();
  relist();
}

void FolderEntries::setNameFilters(const QStringList &nameFilters) {
  if (nameFilters == m_nameFilters) {
    return;
  }
  m_nameFilters = nameFilters;
  emit nameFiltersChanged();
  relist();
}

void FolderEntries::list(const QUrl &folder) {
  if (folder != m_folder) {
    m_folder = folder;
    emit folderChanged();
  }
  relist();
}

void FolderEntries::relist() {
  // Taken before the entries are cleared, to tell afterwards whether the count changed.
  const int before = count();
  beginResetModel();
  m_entries.clear();
  // An empty or non-file URL leaves the list empty.
  if (m_folder.isLocalFile()) {
    // AllDirs keeps every folder whatever the name patterns say.
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot;
    if (m_showFiles) {
      filters |= QDir::Files;
    }
    m_entries = QDir(m_folder.toLocalFile())
                    .entryInfoList(m_showFiles ? m_nameFilters : QStringList(), filters,
                                   QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
  }
  endResetModel();
  // Announced after the reset has ended, when views may read the new rows.
  if (count() != before) {
    emit countChanged();
  }
}

int FolderEntries::indexOf(const QUrl &location) const {
  if (!location.isLocalFile()) {
    return -1;
  }
  // Drops a trailing slash, which absoluteFilePath() does not carry for a listed folder; otherwise
  // the comparison below would miss it.
  const QString path = QDir::cleanPath(location.toLocalFile());
  for (int row = 0; row < count(); ++row) {
    if (m_entries.at(row).absoluteFilePath() == path) {
      return row;
    }
  }
  return -1;
}

QUrl FolderEntries::urlAt(int row) const {
  return row >= 0 && row < count() ? QUrl::fromLocalFile(m_entries.at(row).absoluteFilePath())
                                   : QUrl();
}

bool FolderEntries::isFolderAt(int row) const {
  return row >= 0 && row < count() && m_entries.at(row).isDir();
}

int FolderEntries::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant FolderEntries::data(const QModelIndex &index, int role) const {
  // Keeps at() within the list, which it requires.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  const QFileInfo &entry = m_entries.at(index.row());
  switch (role) {
  case Qt::DisplayRole:
  case FileNameRole:
    return entry.fileName();
  case FileUrlRole:
    return QUrl::fromLocalFile(entry.absoluteFilePath());
  case FileIsDirRole:
    return entry.isDir();
  default:
    return {};
  }
}

QHash<int, QByteArray> FolderEntries::roleNames() const {
  return {{FileNameRole, "fileName"}, {FileUrlRole, "fileUrl"}, {FileIsDirRole, "fileIsDir"}};
}

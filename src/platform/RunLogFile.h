#pragma once

#include "engine/ConverterOutputBatch.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The log file of one run: a header naming the run and its exact command line,
// every record as the converter printed it, and a closing line. It is written
// as the run goes, so a crash of the application loses nothing already read.
// The caller's thread only copies the records' text; they are encoded and
// written on a thread of the file's own: a flood's file grows by tens of
// megabytes, and encoding and copying them took a fifth of the window's thread.
class RunLogFile : public QObject {
  Q_OBJECT

public:
  struct Header {
    QString kind; // "Model", "ControlNet" or "T2IAdapter"
    QDateTime startedAt;
    QStringList command; // the converter program, then its arguments
  };

  // Files beyond this many, oldest first, are removed when a new one is made.
  static constexpr int keptFiles = 100;

  // Where run logs go: $XDG_STATE_HOME/Brevanto/BrevantoModelConverter/logs
  // (~/.local/state/... by default), the application's log folder on macOS.
  static QString defaultFolder();
  // "2024-05-01_14-03-12_Model.log"
  static QString fileName(const Header &header);
  // Removes the oldest run logs in the folder beyond `kept`; other files stay.
  static void prune(const QString &folder, int kept = keptFiles);

  // Creates the folder and the file and writes the header; on failure the
  // object stays closed and errorString() says why.
  RunLogFile(const QString &folder, const Header &header, QObject *parent = nullptr);
  ~RunLogFile() override;

  bool isOpen() const { return m_file.isOpen(); }
  QString path() const { return m_file.fileName(); }
  QString errorString() const { return m_error; }

  void appendRecord(QStringView record);
  // The bar being redrawn; it is kept in its latest state only.
  void showBar(QStringView bar);
  // The records and bar redraws of the entries [from, to) of a batch, in order.
  void appendReplayed(const ConverterOutputBatch &batch, std::size_t from, std::size_t to);
  // Writes the closing line and closes the file; later writes are ignored.
  void close(const QString &closingLine);

signals:
  // Once, when writing fails after the file was opened.
  void writeFailed(const QString &error);

private:
  bool open(const QString &folder, const Header &header);
  void keepRecord(QStringView record);
  void keepRecords(const ConverterOutputBatch &batch, std::size_t from, std::size_t to,
                   qsizetype characters);
  void keepBar(QStringView bar);
  void writeSoon();
  void scheduleWrite();
  void writeOut();
  void stopWriting();
  void writeOnItsThread();
  bool writeToFile(const QByteArray &settled, const QByteArray &bar, bool barOpen);
  bool encodeAndWrite(const std::vector<QString> &settled, const QString &bar, bool barOpen);
  QString takeSpareText();
  void keepSpareTexts(std::vector<QString> &written);
  void reportWriteError();
  void fail();

  QFile m_file;
  QString m_error;
  // Settled text not yet handed to the writing thread.
  QString m_pending;
  // An open bar follows the settled part in the file, replaced by each redraw;
  // its text keeps its buffer from one bar to the next.
  QString m_bar;
  bool m_barOpen = false;
  bool m_barWritten = true;
  QTimer m_writeTimer;

  // Shared with the writing thread: what it is to write next.
  std::mutex m_mutex;
  std::condition_variable m_wake;
  // Settled texts in their order, and emptied ones to fill again.
  std::vector<QString> m_settledToWrite;
  std::vector<QString> m_spareTexts;
  QString m_barToWrite;
  bool m_barToWriteOpen = false;
  bool m_writeWanted = false;
  bool m_stopping = false;
  // Set by the writing thread when a write failed; it writes nothing more then.
  bool m_writeFailed = false;
  QString m_writeError;
  // The writing thread's own: the encoded text, which keeps its buffers from one
  // write to the next, the size of the settled part of the file, and where its
  // content ends (a shorter write than this cuts the rest).
  QByteArray m_settledBytes;
  QByteArray m_barBytes;
  qint64 m_settledSize = 0;
  qint64 m_fileEnd = 0;
  std::thread m_writer;
};

#pragma once

#include "tests/support/ScriptedServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A small publisher: a handful of papers of both exams, served the way the publisher's
// catalogue and version servers answer. Every text of the catalogue goes on the wire in
// GBK; the paper files are UTF-8 text with a byte-order mark, which a desktop opens right.
namespace SampleCatalogue {
struct Paper {
    int number; // the publisher's paper number, sent as <F_id>
    QString title;
    QString exam;
    QString subject;
    QString category;
    QString description;
    bool hasFile; // false: the paper is listed but has no file yet
};

const QList<Paper> &papers();
// The version text of the current release.
QByteArray versionText();

// The answers, by what the client asks. `lastNumber` is the client's last paper number as
// sent; text that is not a number counts as 0, so every paper is newer.
QByteArray newPaperCount(const QByteArray &lastNumber);  // "0" when none is newer
QByteArray newPaperRows(const QByteArray &lastNumber);   // empty when none is newer
QByteArray paperFilePath(const QByteArray &paperNumber); // empty when the paper has no file
// The file at a path that paperFilePath() answered; false when there is none.
bool paperFile(const QByteArray &path, QByteArray &bytes);

// The whole server: the answer to a request-target (404 for anything unknown).
ScriptedServer::Script answer(const QByteArray &target);
} // namespace SampleCatalogue

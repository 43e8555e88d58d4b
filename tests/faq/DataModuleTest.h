#pragma once

#include <QObject>

// The data module's connection and its field lookup and field update, on real files.
class DataModuleTest : public QObject {
    Q_OBJECT
private slots:
    void connectionOpensWithFirstQuery_data();
    void connectionOpensWithFirstQuery();
    void selectionTextIsJoinedExactly();
    void lookup_data();
    void lookup();
    void lookupFailureReachesCaller_data();
    void lookupFailureReachesCaller();
    void lookupStartsAfreshOnceTheFileExists();
    void update_data();
    void update();
    void updateWithoutMatchingRowAddsKeyedRow();
    void updateFailure_data();
    void updateFailure();
};

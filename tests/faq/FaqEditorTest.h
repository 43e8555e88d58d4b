#pragma once

#include <QObject>

// The FAQ editor: its window, loading the text when shown, and saving with the
// update-log rows.
class FaqEditorTest : public QObject {
    Q_OBJECT
private slots:
    void layoutBeforeFirstShowing();
    void queryRunsOnDataModuleConnection();
    void showLoadsStoredText_data();
    void showLoadsStoredText();
    void failedLookupStillShowsWindow();
    void save_data();
    void save();
    void textRoundTripsUnchanged();
    void unEditedTextIsWrittenBackAsRead_data();
    void unEditedTextIsWrittenBackAsRead();
    void savingWithoutConfRowMakesTextReadable();
    void failedTextWriteStillWritesLog();
    void failureInLogWriteEndsSave_data();
    void failureInLogWriteEndsSave();
    void shownThroughMainWindow();
};

#pragma once

#include "main/sync/DelayedStart.h"
#include "platform/forms/Window.h"

#include <QString>
#include <memory>

class DBGrid;
class DbConnection;
class DbQuery;
class HttpClient;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class Timer;

// The main window: the exam tree beside the paper grid, the menus, and the delayed
// version and new-paper checks.
class TForm2 : public Window {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    // The version string of this release.
    static QString Version();
    // The connection string both database connections use.
    static QString ConnectionString();

    // Components.
    QMenuBar *MainMenu1;
    QMenu *N1, *N2, *N3;
    QAction *N10, *N6, *N11, *N12, *N8, *N9, *N5;
    QGroupBox *GroupBox1;
    QLabel *Label2;
    QLabel *Label3;
    QStatusBar *StatusBar1;
    QFrame *Panel1;
    QFrame *Panel2;
    QTreeWidget *TreeView1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QSplitter *Splitter1;
    QFrame *Panel3;
    QFrame *Panel5;
    QTabWidget *PageControl1;
    QWidget *TabSheet3;
    DBGrid *DBGrid1;
    DbConnection *ADOConnection1;
    DbQuery *ADOQuery1;
    HttpClient *IdHTTP1;
    Timer *Timer1;

    // Handlers.
    void FormShow();
    void FormClose();
    void FilterCatalogue(const QString &examName);
    void TreeView1Change(QTreeWidgetItem *node);
    void Timer1Timer();
    void N10Click();
    void N5Click();
    void N6Click();
    void N11Click();
    void N12Click();
    void N8Click();
    void N9Click();
    void DBGrid1DblClick();
    void Label3Click();
    // Shows the FAQ editor; nothing is bound to it.
    void ButtonImage7Click();

    DelayedStart &Countdown() { return *m_countdown; }

    // The hide animation's length; tests may shorten it.
    static int &hideAnimationMs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildMenu();
    void bindEvents();

    QString m_version;
    std::unique_ptr<DelayedStart> m_countdown;
    bool m_treeFocusedOnce = false;
    bool m_label3Pressed = false; // the left button went down on the link label
};

extern TForm2 *Form2;

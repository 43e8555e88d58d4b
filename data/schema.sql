-- The catalogue database (data/data.mdb). Every field but the row numbers is TEXT, so
-- paper numbers sort as text ("99" after "100" in descending order).
PRAGMA journal_mode = WAL;

CREATE TABLE QMR_TM (
    F_id INTEGER PRIMARY KEY AUTOINCREMENT,
    F_bh TEXT,
    F_SJMC TEXT,
    F_KM TEXT,
    F_ZFL1 TEXT,
    F_LB TEXT,
    F_MS TEXT,
    F_ZT TEXT,
    F_BZ TEXT,
    F_GXSJ TEXT,
    F_BDWJ TEXT
);
CREATE INDEX QMR_TM_exam ON QMR_TM (F_KM, F_id);
CREATE INDEX QMR_TM_paper_number ON QMR_TM (F_bh);

CREATE TABLE Conf (
    F_id INTEGER PRIMARY KEY AUTOINCREMENT,
    F_Name TEXT,
    F_Val TEXT
);

CREATE TABLE GXLog (
    F_id INTEGER PRIMARY KEY AUTOINCREMENT,
    F_spid TEXT,
    F_spmc TEXT,
    F_WZMC TEXT,
    F_SFGX TEXT,
    F_Biao TEXT
);

CREATE TABLE webList (
    F_id INTEGER PRIMARY KEY AUTOINCREMENT,
    F_Title TEXT
);

INSERT INTO Conf (F_Name, F_Val) VALUES ('常见问题', '');

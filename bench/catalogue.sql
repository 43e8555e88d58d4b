-- Fills an empty catalogue with 1 000 000 rows; every second row belongs to the exam
-- "公务员考试" (500 000 rows), the others to two further exams. One row in ten has been
-- downloaded.
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO QMR_TM (F_bh, F_SJMC, F_KM, F_ZFL1, F_LB, F_MS, F_ZT, F_BZ, F_GXSJ, F_BDWJ)
SELECT 100000 + i,
       '二〇二五年全国统一考试模拟试卷第' || i || '套',
       CASE WHEN i % 2 = 0 THEN '公务员考试' WHEN i % 4 = 1 THEN '高考' ELSE '教师资格' END,
       CASE i % 3 WHEN 0 THEN '行政职业能力测验' WHEN 1 THEN '申论' ELSE '数学' END,
       '模拟题',
       '含答案与解析，共' || (i % 40 + 8) || '页',
       CASE WHEN i % 10 = 0 THEN '打开' ELSE '下载' END,
       '',
       CASE WHEN i % 10 = 0 THEN '2026-01-02 03:04:05' END,
       CASE WHEN i % 10 = 0 THEN 'paper' || i || '.rar' END
FROM n;

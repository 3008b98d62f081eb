-- Older column names and no preferred table. The first interval table holds a double quote in its name,
-- which the reader must quote as an identifier. T0 = 1699920000.
CREATE TABLE "Odd""Agent_CoalitionInterval" (timestampStart REAL, cputime REAL, launchd_name TEXT);
INSERT INTO "Odd""Agent_CoalitionInterval" VALUES (1699920060, 2, 'org.example.daemon'), (1699920000, 1, 'com.apple.mds');
CREATE TABLE Second_CoalitionInterval (timestampStart REAL, cputime REAL, launchd_name TEXT);
INSERT INTO Second_CoalitionInterval VALUES (1699920000, 9, 'never.read');

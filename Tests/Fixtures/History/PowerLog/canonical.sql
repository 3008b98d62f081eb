-- A power log with every column the reader knows. A decoy interval table comes first in the schema; the
-- reader must still choose the agent's own table. T0 = 1699920000.
CREATE TABLE PLSomethingElse_CoalitionInterval (timestamp REAL, cpu_time REAL, BundleId TEXT);
INSERT INTO PLSomethingElse_CoalitionInterval VALUES (1699920000, 5, 'com.example.decoy');
CREATE TABLE PLCoalitionAgent_EventInterval_CoalitionInterval (
  ID INTEGER PRIMARY KEY, timestamp REAL, timestampEnd REAL, BundleId TEXT, LaunchdName TEXT,
  cpu_time REAL, energy REAL, gpu_energy_nj REAL, ane_energy_nj REAL, bytesread REAL, byteswritten REAL,
  interrupt_wakeups REAL, SomethingNew TEXT);
INSERT INTO PLCoalitionAgent_EventInterval_CoalitionInterval
  (timestamp, timestampEnd, BundleId, LaunchdName, cpu_time, energy, gpu_energy_nj, ane_energy_nj, bytesread, byteswritten, interrupt_wakeups)
VALUES
  (1699919000, 1699919060, 'com.example.old', NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (1699920100, 1699920160, 'com.example.writer', NULL, 2.5, 4e8, 1e6, 3e9, 100, 200, 7),
  (1699920000, 1699920000, NULL, 'com.apple.mds', -3, 'n/a', NULL, 1e9, NULL, NULL, NULL),
  (NULL, 1699920300, 'com.example.nostart', NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (1699920200, 1699920260, '', '', 1, NULL, NULL, NULL, NULL, NULL, NULL),
  (1699920300, 1699920360, '', 'com.apple.photoanalysisd', 0.5, NULL, NULL, 0, NULL, NULL, NULL);

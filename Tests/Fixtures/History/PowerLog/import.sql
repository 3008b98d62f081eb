-- Two days before an installation at T0 + 26 h + 30 s. T0 = 1699920000 (a Tuesday, 00:00 UTC).
--   Mail busy for 15 minutes from T0; mds busy for 700 s from T0 + 1 h; a small Mail row at T0 + 23.9 h - 60 s;
--   a small Mail row at T0 + 25 h; a row that straddles the installation; a row after it.
CREATE TABLE PLCoalitionAgent_EventInterval_CoalitionInterval (
  timestamp REAL, timestampEnd REAL, BundleId TEXT, LaunchdName TEXT, cpu_time REAL, energy REAL,
  bytesread REAL, byteswritten REAL, interrupt_wakeups REAL);
INSERT INTO PLCoalitionAgent_EventInterval_CoalitionInterval VALUES
  (1699920000, 1699920900, 'com.example.mail', NULL, 900, 9e11, 0, 6000, 30),
  (1699923600, 1699924300, NULL, 'com.apple.mds', 700, NULL, NULL, NULL, NULL),
  (1700005980, 1700006040, 'com.example.mail', NULL, 0.01, NULL, NULL, NULL, NULL),
  (1700010000, 1700010060, 'com.example.mail', NULL, 1, NULL, NULL, NULL, NULL),
  (1700013570, 1700013690, 'com.example.mail', NULL, 12, NULL, NULL, NULL, NULL),
  (1700014000, 1700014060, 'com.example.mail', NULL, 50, NULL, NULL, NULL, NULL);

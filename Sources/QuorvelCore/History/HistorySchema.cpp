/*
 * Builds the SQL text that HistoryStore's migrations run to create the history tables; nothing
 * here touches a database itself. Helpers supply the columns shared by tables of different
 * granularity, and the version 1 script joins them with the tables written out in full. The minute
 * totals script must run second because it reads sample_minute. No CREATE has IF NOT EXISTS, so
 * running either script twice on one database fails.
 */
#include "QuorvelCore/History/HistorySchema.hpp"

namespace quorvel {

namespace {

// The minute, hour and day sample tables have the same columns.
std::string sampleTable(const char* name)
{
    // Without a rowid, rows are stored in key order, by app and then time: one app's range lies
    // together, while a search by t alone needs its own index.
    return std::string("CREATE TABLE ") + name + " (" + R"sql(
  app_id INTEGER NOT NULL REFERENCES app(id),
  t INTEGER NOT NULL,
  cpu_ns INTEGER NOT NULL DEFAULT 0,
  mem_avg INTEGER, mem_max INTEGER, energy_mj INTEGER, gpu_ns INTEGER, ane_mj INTEGER,
  disk_read INTEGER, disk_write INTEGER, net_in INTEGER, net_out INTEGER, wakeups INTEGER,
  source INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (app_id, t)
) WITHOUT ROWID;)sql" +
           "\n";
}

// The whole-machine minute and hour tables: the hour table adds the hour's peaks.
std::string systemTables()
{
    // Ends without a comma or bracket, so the minute table can close right after it and the hour
    // table can go on with its peaks.
    const std::string columns = R"sql(
  t INTEGER PRIMARY KEY,
  cpu_pct REAL, cpu_user_pct REAL, cpu_sys_pct REAL, load1 REAL,
  mem_used INTEGER, mem_pressure INTEGER, swap_used INTEGER, compressed INTEGER,
  gpu_pct REAL, temp_cpu REAL, temp_gpu REAL, fan_rpm_max INTEGER, power_w REAL,
  battery_pct REAL, on_battery INTEGER, net_in INTEGER, net_out INTEGER,
  disk_read INTEGER, disk_write INTEGER, thermal_state INTEGER)sql";
    return "CREATE TABLE system_minute (" + columns + "\n);\n" + "CREATE TABLE system_hour (" + columns +
           R"sql(,
  cpu_pct_max REAL, temp_cpu_max REAL, fan_rpm_peak INTEGER
);
)sql";
}

} // namespace

std::string historySchemaV1()
{
    // Samples and incidents refer to app, and incidents to fix; where foreign keys are enforced,
    // the referring rows must be deleted first, as deleteAll does.
    return R"sql(
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE app (
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  bundle_path TEXT,
  first_seen INTEGER NOT NULL
);
)sql" + sampleTable("sample_minute") +
           sampleTable("sample_hour") + sampleTable("sample_day") +
           R"sql(CREATE INDEX sample_minute_t ON sample_minute(t);
CREATE INDEX sample_hour_t ON sample_hour(t);
)sql" + systemTables() +
           R"sql(CREATE TABLE fix (
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  app_id INTEGER,
  action TEXT NOT NULL,
  before_json TEXT NOT NULL,
  after_json TEXT,
  outcome TEXT
);
CREATE TABLE incident (
  id INTEGER PRIMARY KEY,
  start INTEGER NOT NULL,
  end INTEGER,
  rule TEXT NOT NULL,
  app_id INTEGER REFERENCES app(id),
  state INTEGER NOT NULL,
  peak_value REAL,
  peak_metric TEXT,
  title TEXT NOT NULL,
  source INTEGER NOT NULL DEFAULT 0,
  fix_id INTEGER REFERENCES fix(id)
);
CREATE INDEX incident_start ON incident(start);
CREATE TABLE alert_log (
  id INTEGER PRIMARY KEY,
  at INTEGER NOT NULL,
  rule_id TEXT NOT NULL,
  app_id INTEGER,
  delivered_via TEXT,
  action TEXT
);
)sql";
}

std::string minuteTotalSchema()
{
    // SUM over nothing but NULLs is NULL, which the NOT NULL columns would refuse, failing the
    // migration. With COALESCE, energies of 5 and NULL give 5, and two NULLs give 0.
    return R"sql(
CREATE TABLE minute_total (
  t INTEGER PRIMARY KEY,
  cpu_ns INTEGER NOT NULL,
  energy_mj INTEGER NOT NULL,
  disk_write INTEGER NOT NULL
);
INSERT INTO minute_total (t, cpu_ns, energy_mj, disk_write)
  SELECT t, SUM(cpu_ns), SUM(COALESCE(energy_mj, 0)), SUM(COALESCE(disk_write, 0))
  FROM sample_minute GROUP BY t;
)sql";
}

} // namespace quorvel

-- Start and CPU columns, but nothing that names an app.
CREATE TABLE PLCoalitionAgent_EventInterval_CoalitionInterval (timestamp REAL, cpu_time REAL, energy REAL);
INSERT INTO PLCoalitionAgent_EventInterval_CoalitionInterval VALUES (1699920000, 1, 1);

/*
 * CSysInfo: the small C module that reads processes, sockets, network counters and volumes from /proc and
 * /sys.
 *
 * Plain functions over fixed-layout records and caller-owned arrays. Every function returns a plain value
 * (count, flag, number), never logs, never raises and never hands out memory the caller must free. Flags are
 * returned as 1 or 0. Arrays are owned by the caller, who passes the array and its capacity; a function
 * writes at most that many entries and returns how many it wrote.
 *
 * Threads: the functions with process-wide state (csi_list_processes, csi_responsible_pid,
 * csi_hid_temperatures, csi_smc_read_number and the configuration setters) take no locks: call them from one
 * thread or serial queue at a time. csi_read_process, csi_listening_ports, csi_process_cwd,
 * csi_volume_holders, csi_volume_used, csi_network_totals and csi_network_interfaces keep no state and may be
 * called from any thread.
 *
 * Units: cpu_ticks are nanoseconds (the tick-to-nanosecond timebase is 1/1 on Linux). start_usec is the boot
 * time from /proc/stat, read once per program run, plus the process's start ticks; the app and the helper use
 * this same formula so their process keys agree.
 */
#ifndef CSYSINFO_H
#define CSYSINFO_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { CSI_NAME_SIZE = 64, CSI_INTERFACE_NAME_SIZE = 16 };

/* One process. A record filled without usage has has_rusage false, every usage counter 0 and threads -1. */
typedef struct csi_proc {
    int32_t pid;
    int32_t ppid;
    uint32_t uid;             /* effective user id */
    uint64_t start_usec;      /* start time, microseconds since 1970 */
    char name[CSI_NAME_SIZE]; /* the kernel's short command name, NUL-terminated */
    bool has_rusage;          /* the usage fields below were filled */
    uint64_t cpu_ticks;       /* user + system CPU time, nanoseconds */
    uint64_t footprint;       /* private resident memory plus swap, bytes */
    uint64_t peak_footprint;  /* lifetime peak resident memory, bytes */
    uint64_t energy_nj;       /* energy since start, nanojoules; meaningful only when has_energy */
    uint64_t disk_read;       /* bytes read from storage since start */
    uint64_t disk_write;      /* bytes written to storage since start */
    uint64_t wakeups;         /* context switches since start (the closest Linux count of wakeups) */
    int32_t threads;          /* number of threads; -1 when not read */
    bool has_energy;          /* energy_nj is a reading; Linux has no per-process energy source, so false */
    bool has_io;              /* disk_read and disk_write are readings (only own processes, or all as root) */
    uint64_t read_ns;         /* CLOCK_MONOTONIC nanoseconds when the CPU time was read; 0 when not known */
} csi_proc;

/* One temperature reading. */
typedef struct csi_temp {
    char name[CSI_NAME_SIZE]; /* the sensor's name, NUL-terminated, empty when it has none */
    double celsius;
} csi_temp;

/* One listening TCP port of a process. */
typedef struct csi_port {
    uint16_t port; /* host byte order */
    bool
        loopback_only; /* every listening socket of the process on this port is bound to a loopback address */
    bool ipv6;         /* the first socket found on this port is an IPv6 socket */
} csi_port;

/* One listening TCP socket of this program's network namespace. */
typedef struct csi_listener {
    uint64_t inode; /* the socket's inode, as in a descriptor's "socket:[inode]" link */
    uint16_t port;  /* host byte order */
    bool loopback;  /* bound to a loopback address */
    bool ipv6;
} csi_listener;

/* One network interface counted in the totals, with its own since-boot counters. */
typedef struct csi_netif {
    char name[CSI_INTERFACE_NAME_SIZE];
    uint64_t bytes_in;
    uint64_t bytes_out;
} csi_netif;

/* ---- Configuration (tests and developer tools) ---- */

/* Reads proc/ and sys/ below this root instead of "/" (NULL or "" restores "/"). Drops the kept process-table
 * state and the cached boot time. Call before any reader runs, never while one runs. */
void csi_set_root(const char* root);

/* Decides "own process" as if the caller's effective uid were this one; -1 restores the real geteuid(). */
void csi_set_caller_uid(int64_t uid);

/* ---- Processes ---- */

/* Every process with its identity, in ascending pid order, at most capacity records. Usage (has_rusage: CPU
 * time, memory, threads) is filled for every process whose stat and status Linux lets anyone read, that is all
 * of them unless /proc hides other users' processes; disk bytes (has_io) only for the caller's own processes,
 * or for all when the caller is root. Thread counts only when want_threads is non-zero. Every process is read;
 * when more are found than capacity, the most active are written (CPU time since the last listing, then
 * memory). Returns the number of records written, 0 on failure. */
int csi_list_processes(csi_proc* out, int capacity, int want_threads);

/* The processes the last csi_list_processes read, written or not; before the first listing, the processes
 * there are now. A caller sizes its array with it, and knows its listing was cut when it exceeds the count
 * written. */
int csi_process_total(void);

/* Closes the process table's kept descriptors and gives its memory back; the next listing opens them again. */
void csi_release_processes(void);

/* 1 when /proc is mounted so that other users' processes are hidden from the caller (hidepid), else 0. */
int csi_processes_hidden(void);

/* One process with usage and threads, without the own-user rule. 1 when found, else 0 and *out untouched. */
int csi_read_process(int32_t pid, csi_proc* out);

/* The process that owns the systemd app scope (app-*.scope) the process runs in: the oldest process of that
 * scope. -1 when the process is not in an app scope or the scope cannot be read. */
int32_t csi_responsible_pid(int32_t pid);

/* ---- Sockets, folders and volumes ---- */

/* The listening TCP ports (IPv4 and IPv6) of a process, in the order first found. */
int csi_listening_ports(int32_t pid, csi_port* out, int capacity);

/* The listening TCP sockets (IPv4, then IPv6) of this program's network namespace, in table order. */
int csi_listening_sockets(csi_listener* out, int capacity);

/* The socket inodes of a process's descriptors, at most capacity of them. -1 when its descriptors cannot be
 * read (another user's process, or one that ended). */
int csi_socket_inodes(int32_t pid, uint64_t* out, int capacity);

/* The current folder of a process, truncated to size and NUL-terminated; 1 when a non-empty path was stored.
 */
int csi_process_cwd(int32_t pid, char* buffer, int size);

/* Process ids holding files (open files, current or root folder, mapped files) on the volume of path. */
int csi_volume_holders(const char* path, int32_t* pids, int capacity);

/* Used bytes of the volume mounted exactly at mount_point; 0 when it is not a mount point or on failure. */
uint64_t csi_volume_used(const char* mount_point);

/* ---- Network ---- */

/* Since-boot byte totals of the physical interfaces that are up (a device link, or a name beginning with en,
 * eth, wl or ww; never lo). 1 with both stored, else 0 and outs untouched. */
int csi_network_totals(uint64_t* bytes_in, uint64_t* bytes_out);

/* The interfaces csi_network_totals sums, each with its own counters, so a reader can sum per-interface
 * deltas and not jump by a whole since-boot counter when an interface comes up. Returns the number written.
 */
int csi_network_interfaces(csi_netif* out, int capacity);

/* ---- Sensors and SMC: declared here, implemented by the sensor layer (Platform/Sensors) and the SMC
 * transport (Platform/SMC); link those layers to call them. ---- */

/* Temperature readings of the machine's sensors, names translated to the sensor families the heat reader
 * groups. Returns the number written; 0 when no sensor answered, out is NULL or capacity is not positive. */
int csi_hid_temperatures(csi_temp* out, int capacity);

/* Reads a numeric SMC key (exactly 4 characters) through the SMC call block; 1 with *out stored, else 0. */
int csi_smc_read_number(const char* key, double* out);

/* Writers the privileged helper adds over the same SMC call block. */
int csi_smc_key_info(const char* key, uint32_t* size, uint32_t* type);
int csi_smc_write_raw(const char* key, const uint8_t* bytes, uint32_t length);
int csi_smc_last_result(void);

#ifdef __cplusplus
}
#endif

#endif /* CSYSINFO_H */

/*
 * Replaces English texts written for the Mac with wording that fits Linux, by treating the Linux
 * wording as a translation of the English. The pairs sit in one constant table, and use() copies
 * them into a map and hands that to the string catalogue. Reading the table changes nothing by
 * itself; the wording takes effect through use(). Code elsewhere keeps passing the Mac text as its
 * key, so changing that text in the code means changing the key here too, or the two no longer
 * match.
 */
#include "QuorvelCore/Localization/LinuxEnglish.hpp"

#include "QuorvelCore/Localization/Strings.hpp"

#include <map>
#include <string>

namespace quorvel {

// One line per text, in alphabetical order of the English key, so that texts added at the same time by
// different changes land on different lines. The key is the text exactly as the code passes it to
// tr()/trf() (same escapes); the Linux form keeps every placeholder, in the same order.
const std::vector<LinuxEnglishEntry>& LinuxEnglish::entries()
{
    static const std::vector<LinuxEnglishEntry> table{
        {"%@ From macOS's own log, before you installed Quorvel.",
         "%@ From the system's own log, before you installed Quorvel."},
        {"%@ \u00B7 for every user of this Mac", "%@ \u00B7 for every user of this computer"},
        {"%@ and %@ are playing sound, but your Mac is muted.",
         "%@ and %@ are playing sound, but your computer is muted."},
        {"%@ has used %@ of your whole Mac for %@, across %lld processes.",
         "%@ has used %@ of your whole computer for %@, across %lld processes."},
        {"%@ has used %@ of your whole Mac for %@.", "%@ has used %@ of your whole computer for %@."},
        {"%@ is closed. Your Mac is settling down.", "%@ is closed. Your computer is settling down."},
        {"%@ is free of %@. macOS needs room to work, so apps may slow down or stop saving.",
         "%@ is free of %@. Linux needs room to work, so apps may slow down or stop saving."},
        {"%@ is part of macOS, not an app you opened. Quorvel doesn't offer to quit it.",
         "%@ is part of Linux, not an app you opened. Quorvel doesn't offer to quit it."},
        {"%@ is playing sound, but your Mac is muted.", "%@ is playing sound, but your computer is muted."},
        {"%@ is slowing your Mac down.", "%@ is slowing your computer down."},
        {"%@ is using %@ of your Mac.", "%@ is using %@ of your computer."},
        {"%@ isn't on this Mac any more, but this still tries to start with it.",
         "%@ isn't on this computer any more, but this still tries to start with it."},
        {"%@ of your Mac", "%@ of your computer"},
        {"%@ starts with your Mac", "%@ starts with your computer"},
        {"%@, %@ and %lld more are playing sound, but your Mac is muted.",
         "%@, %@ and %lld more are playing sound, but your computer is muted."},
        {"%@, %@, %lld percent of your Mac", "%@, %@, %lld percent of your computer"},
        {"%lld background items start with your Mac.", "%lld background items start with your computer."},
        {"%lld charge cycles so far. This Mac doesn't report how much charge the battery still holds.",
         "%lld charge cycles so far. This computer doesn't report how much charge the battery still holds."},
        {"%lld cores", "%lld CPUs"},
        {"%lld cores \u00B7 %lld performance, %lld efficiency", "%lld CPUs \u00B7 %lld performance, %lld efficiency"},
        {"%lld more ports are open only to this Mac itself, which is how dev servers and apps talk to their "
         "own helpers.",
         "%lld more ports are open only to this computer itself, which is how dev servers and apps talk to "
         "their own helpers."},
        {"1 background item starts with your Mac.", "1 background item starts with your computer."},
        {"%lld\u00B0 is safe. Macs slow themselves down near 100\u00B0.",
         "%lld\u00B0 is safe. Computers slow themselves down near 100\u00B0."},
        {"1 more port is open only to this Mac itself, which is how dev servers and apps talk to their own "
         "helpers.",
         "1 more port is open only to this computer itself, which is how dev servers and apps talk to their "
         "own helpers."},
        {"A shortcut asked to quit the busiest app, which is %@ at %@ of your Mac. Save your work in %@ "
         "first.",
         "A shortcut asked to quit the busiest app, which is %@ at %@ of your computer. Save your work in %@ "
         "first."},
        {"A volume slider for each app arrives in a later update. It needs the Audio Recording permission, and "
         "Quorvel will ask only when you turn it on. Quorvel never records or saves any sound.",
         "A volume slider for each app shows here when the sound server lets Quorvel set each app's volume. "
         "Quorvel never records or saves any sound."},
        {"About %lld%% of that went to the display and the rest of the Mac, not to any one app.",
         "About %lld%% of that went to the display and the rest of the computer, not to any one app."},
        {"AirPods and other headphones aren't listed yet: current macOS doesn't share their left, right and case "
         "levels with other apps.",
         "Headphones show one level here: Linux doesn't share their left, right and case levels with other "
         "apps."},
        {"All cores", "All CPUs"},
        {"Answers about this Mac, worked out on this Mac", "Answers about this computer, worked out on this computer"},
        {"Answers come from your Mac's own data and Quorvel's process guide. Apple Intelligence isn't "
         "available on this Mac, so answers come without the conversational touch.",
         "Answers come from your computer's own data and Quorvel's process guide. No on-device language "
         "model is available on this computer, so answers come without the conversational touch."},
        {"Answers come from your Mac's own data and Quorvel's process guide. Runs on this Mac with "
         "Apple Intelligence.",
         "Answers come from your computer's own data and Quorvel's process guide. Runs on this computer with "
         "its on-device language model."},
        {"Arrives in a later update", "Linux doesn't report apps that stop responding"},
        {"Ask about your Mac", "Ask about your computer"},
        {"Ask about your Mac.", "Ask about your computer."},
        {"As macOS counts it, temporary files included", "As Linux counts it, temporary files included"},
        {"Asked macOS not to sleep", "Asked the system not to sleep"},
        {"Asks the user, in a Quorvel dialog, whether to quit an app. This tool never quits anything itself: "
         "only the user's click does. Quorvel refuses for parts of macOS and for anything that is not safe "
         "to quit.",
         "Asks the user, in a Quorvel dialog, whether to quit an app. This tool never quits anything itself: "
         "only the user's click does. Quorvel refuses for parts of Linux and for anything that is not safe "
         "to quit."},
        {"Activity Monitor counts one core as 100%, so a busy app can show 300%. Quorvel shows a share of "
         "the whole Mac, so everything adds up to 100%.",
         "Tools like top count one core as 100%, so a busy app can show 300%. Quorvel shows a share of the "
         "whole computer, so everything adds up to 100%."},
        {"At its busiest it used %lld%% of your whole Mac.",
         "At its busiest it used %lld%% of your whole computer."},
        {"Bars run from 0\u00B0 to 100\u00B0, where the Mac slows itself down.",
         "Bars run from 0\u00B0 to 100\u00B0, where the computer slows itself down."},
        {"CPU %@ of the whole Mac, memory %@, %@ processes",
         "CPU %@ of the whole computer, memory %@, %@ processes"},
        {"CPU is a share of your whole Mac. %lld processes in %lld apps.",
         "CPU is a share of your whole computer. %lld processes in %lld apps."},
        {"CPU, whole Mac, %@", "CPU, whole computer, %@"},
        {"Check your Mac every", "Check your computer every"},
        {"Claude Code doesn't keep its limits on this Mac, and Quorvel won't go online to ask.",
         "Claude Code doesn't keep its limits on this computer, and Quorvel won't go online to ask."},
        {"Caches, logs and Time Machine snapshots kept on this Mac. It looks large, but macOS clears most of it by "
         "itself when space runs low. You don't need to delete it.",
         "Caches, logs and downloaded package files kept on this computer. They can look large, but apps rebuild "
         "their caches as needed and the system rotates its logs by itself. You don't need to delete them."},
        {"Cool while Xcode builds", "Cool while code builds"},
        {"Cores", "CPUs"},
        {"Each app's part of all the energy this Mac drew. The display and the rest of the Mac make up the "
         "difference.",
         "Each app's part of all the energy this computer drew. The display and the rest of the computer make up "
         "the difference."},
        {"Each app's share of all the CPU in your Mac.", "Each app's share of all the CPU in your computer."},
        {"Each bar is one core. macOS spreads work across them.",
         "Each bar is one CPU. Linux spreads work across them."},
        {"Everything Quorvel has recorded about your Mac is removed, including the days from before you "
         "installed it. This can't be undone.",
         "Everything Quorvel has recorded about your computer is removed, including the days from before you "
         "installed it. This can't be undone."},
        {"Everything stays on this Mac.", "Everything stays on this computer."},
        {"Everything stays on your Mac", "Everything stays on your computer"},
        {"Fan control uses the Full System Metrics helper. The fans go back to macOS when Quorvel quits or your Mac "
         "sleeps, and while the chip is above %lld\u00B0.",
         "Fan control uses the Full System Metrics helper. The fans go back to the system when Quorvel quits or "
         "your computer sleeps, and while the chip is above %lld\u00B0."},
        {"Fan speeds you choose, in a later update", "Fan speeds you choose, on fans whose driver allows it"},
        {"Fans stay under macOS's control", "Fans stay under the system's control"},
        {"Fixed. Your Mac is calm again.", "Fixed. Your computer is calm again."},
        {"From macOS's own log", "From the system's own log"},
        {"From macOS's own log, before you installed Quorvel.",
         "From the system's own log, before you installed Quorvel."},
        {"Heavy work goes to the %@ performance cores. Background work runs on the efficiency cores to save "
         "battery.",
         "Heavy work goes to the %@ performance CPUs. Background work runs on the efficiency CPUs to save "
         "battery."},
        {"Here's what your Mac did in the last %lld days.",
         "Here's what your computer did in the last %lld days."},
        {"Hold \u2318 and drag a readout in the menu bar to move it.", "Your panel decides where the readouts sit."},
        {"Hot, so macOS has them for now", "Hot, so the system has them for now"},
        {"How the user's Mac is doing right now, in one sentence, with CPU, memory, temperature, battery and "
         "free storage.",
         "How the user's computer is doing right now, in one sentence, with CPU, memory, temperature, "
         "battery and free storage."},
        {"How your Mac is doing, with CPU and memory.", "How your computer is doing, with CPU and memory."},
        {"I can answer from this Mac's own data: what is slowing it down, what a process is and whether it's "
         "safe to quit, memory, battery, storage, and what happened earlier. Try one of the questions below.",
         "I can answer from this computer's own data: what is slowing it down, what a process is and whether "
         "it's safe to quit, memory, battery, storage, and what happened earlier. Try one of the questions "
         "below."},
        {"Identified developer \u00B7 Signed", "Installed from a package"},
        {"In use by macOS", "In use by Linux"},
        {"Installed for the whole Mac. Changing these needs an administrator.",
         "Installed for the whole computer. Changing these needs an administrator."},
        {"It is off, and nothing listens for connections. When it is on, the AI app starts Quorvel's helper "
         "tool on this Mac and talks to it directly: no network, no account.",
         "It is off, and nothing listens for connections. When it is on, the AI app starts Quorvel's helper "
         "tool on this computer and talks to it directly: no network, no account."},
        {"It runs only while Quorvel asks it something, and stops by itself a minute later. Fan control uses "
         "it too, and the helper always gives the fans back to macOS.",
         "It runs only while Quorvel asks it something, and stops by itself a minute later. Fan control uses "
         "it too, and the helper always gives the fans back to the system."},
        {"It would start %@, which is no longer on this Mac.",
         "It would start %@, which is no longer on this computer."},
        {"Keeping your Mac awake", "Keeping your computer awake"},
        {"Keyboards, mice and trackpads that tell macOS their battery level show up here while they are "
         "connected.",
         "Keyboards, mice and trackpads that tell Linux their battery level show up here while they are "
         "connected."},
        {"Let %@ start with your Mac again?", "Let %@ start with your computer again?"},
        {"Let Claude, Codex or Cursor ask Quorvel about your Mac. Read-only. Quitting anything needs your OK.",
         "Let Claude, Codex or Cursor ask Quorvel about your computer. Read-only. Quitting anything needs your OK."},
        {"Looking at what starts with your Mac.", "Looking at what starts with your computer."},
        {"Mac name", "Computer name"},
        {"Mac stays awake", "Computer stays awake"},
        {"Made by %@ \u00B7 Signed", "Installed from %@"},
        {"Made for the friend who fixes your Mac. Personal details stay out unless you tick them.",
         "Made for the friend who fixes your computer. Personal details stay out unless you tick them."},
        {"Menu Bar", "Panel"},
        {"Menu bar preview", "Panel preview"},
        {"Needs Location permission, which Quorvel doesn't ask for",
         "Not available: NetworkManager names no Wi-Fi network this computer is on"},
        {"No AI app found on this Mac", "No AI app found on this computer"},
        {"Macintosh HD", "Startup disk"},
        {"No readable sensors on this Mac.", "No readable sensors on this computer."},
        {"No temperature reading, so macOS has them", "No temperature reading, so the system has them"},
        {"Not signed", "Not from a package"},
        {"Nothing. Your Mac can sleep when it's idle.", "Nothing. Your computer can sleep when it's idle."},
        {"On its own, Quorvel reads exact numbers for your own apps and estimates for macOS's own processes, "
         "about 1 in 3. The helper reads those exactly too. It only reads: it never changes your files and "
         "never quits anything.",
         "On its own, Quorvel reads exact numbers for your own apps and estimates for the system's own "
         "processes, about 1 in 3. The helper reads those exactly too. It only reads: it never changes your "
         "files and never quits anything."},
        {"On this Mac", "On this computer"},
        {"On. Apps at 100% play as macOS has them; Quorvel only touches the ones you change.",
         "On. Apps at 100% play as the system has them; Quorvel only touches the ones you change."},
        {"Open Login Items", "Open Startup Settings"},
        {"On battery, macOS keeps the fans as slow as it safely can.",
         "On battery, the system keeps the fans as slow as it safely can."},
        {"On battery, so macOS has them", "On battery, so the system has them"},
        {"Open System Settings", "Open Settings"},
        {"Part of macOS \u00B7 %@", "Part of Linux \u00B7 %@"},
        {"Pause during Focus", "Pause during Do Not Disturb"},
        {"Per-app volume needs the Audio Recording permission. Quorvel never records or saves any sound.",
         "Per-app volume sets each app's own volume on the sound server. Quorvel never records or saves any "
         "sound."},
        {"Quorvel counts it inside \u201CYour files and data\u201D. Splitting out Documents and Photos would mean "
         "asking for access to those folders, so it doesn't.",
         "Quorvel counts them inside \u201CYour files and data\u201D. Splitting out Documents and Pictures would "
         "mean reading through every file you keep, so it doesn't."},
        {"Quorvel speaks up before your Mac slows down.", "Quorvel speaks up before your computer slows down."},
        {"Read from the record Codex keeps on this Mac, last written at %@. Nothing is sent anywhere. "
         "Experimental, and off by default.",
         "Read from the record Codex keeps on this computer, last written at %@. Nothing is sent anywhere. "
         "Experimental, and off by default."},
        {"Read from what each device tells macOS. Quorvel doesn't connect to them.",
         "Read from what each device tells Linux. Quorvel doesn't connect to them."},
        {"Reading what starts with your Mac\u2026", "Reading what starts with your computer\u2026"},
        {"Reading your Mac\u2026", "Reading your computer\u2026"},
        {"Reads the records the agents keep on this Mac. Nothing is sent anywhere. Experimental, and off by "
         "default.",
         "Reads the records the agents keep on this computer. Nothing is sent anywhere. Experimental, and "
         "off by default."},
        {"Show in the menu bar", "Show in the panel"},
        {"Signature not checked yet", "Its package isn't checked yet"},
        {"Some couldn't be moved. Show them in Finder to remove them.",
         "Some couldn't be moved. Show them in Files to remove them."},
        {"Stop %@ starting with your Mac?", "Stop %@ starting with your computer?"},
        {"Setting your own fan speed isn't switched on in this version yet. macOS always keeps the fans safe on its "
         "own.",
         "Setting your own fan speed isn't switched on in this version yet. The system always keeps the fans safe "
         "on its own."},
        {"Take a look: unsigned and running from an unusual place",
         "Take a look: not from a package, and running from an unusual place"},
        {"The chip is at %lld\u00B0. Macs slow themselves down near 100\u00B0 to stay safe.",
         "The chip is at %lld\u00B0. Computers slow themselves down near 100\u00B0 to stay safe."},
        {"The chip is hot, so macOS has the fans until it cools to %lld\u00B0.",
         "The chip is hot, so the system has the fans until it cools to %lld\u00B0."},
        {"The same answers in Terminal, or on another Mac over SSH.",
         "The same answers in a terminal, or on another computer over SSH."},
        {"There's no temperature reading, so macOS has the fans.",
         "There's no temperature reading, so the system has the fans."},
        {"These are ports your own apps opened. Ports opened by macOS itself need the Full System Metrics "
         "helper to list.",
         "These are ports your own apps opened. Ports opened by the system itself need the Full System "
         "Metrics helper to list."},
        {"This Mac doesn't report it", "This computer doesn't report it"},
        {"This Mac doesn't report its battery's health.", "This computer doesn't report its battery's health."},
        {"This Mac doesn't report its fans.", "This computer doesn't report its fans."},
        {"This Mac doesn't share its temperature sensors, so this comes from macOS's own heat warning, which is "
         "quiet.",
         "This computer doesn't share its temperature sensors, so this comes from the system's own heat warning, "
         "which is quiet."},
        {"This Mac doesn't share its temperature sensors, so this comes from macOS's own heat warning.",
         "This computer doesn't share its temperature sensors, so this comes from the system's own heat warning."},
        {"This Mac has no fan. It cools itself without one.", "This computer has no fan. It cools itself without one."},
        {"This Mac runs from the wall.", "This computer runs from the wall."},
        {"This build has no Shortcuts actions. They come with the signed release.",
         "This build has no QuorvelIntents command for scripts and keyboard shortcuts."},
        {"This one is installed for every user, so removing it needs an administrator. Move it to the Trash in "
         "Finder.",
         "This one is installed for every user, so removing it needs an administrator. Move it to the Trash in "
         "Files."},
        {"This version of macOS doesn't say which app is making sound. Update to macOS 14.2 or later to see it "
         "here.",
         "The sound server doesn't say which app is making sound, so none is named here."},
        {"Turn Quorvel on in Login Items & Extensions, then come back.",
         "Approve it with an administrator's password, then come back."},
        {"Turn an app down or mute it here. macOS asks you to allow Audio Recording first.",
         "Turn an app down or mute it here. Quorvel sets its volume on the sound server."},
        {"Waiting for you to allow it in Login Items", "Waiting for your administrator's password"},
        {"What is System Data?", "Where do caches and logs go?"},
        {"When you start Claude Code or Codex in a project, it shows up here with what it is doing and what "
         "it costs your Mac.",
         "When you start Claude Code or Codex in a project, it shows up here with what it is doing and what "
         "it costs your computer."},
        {"Looking at your Mac\u2026", "Looking at your computer\u2026"},
        {"Load %@: about %lld tasks want a core at once, and this Mac has %lld. Nothing is waiting.",
         "Load %@: about %lld tasks want a core at once, and this computer has %lld. Nothing is waiting."},
        {"Load %@: more tasks want a core than the %lld this Mac has, so some are waiting their turn.",
         "Load %@: more tasks want a core than the %lld this computer has, so some are waiting their turn."},
        {"Load is how much work wants a core at once. Under %lld on this Mac means nothing is stuck in a "
         "queue.",
         "Load is how much work wants a core at once. Under %lld on this computer means nothing is stuck in "
         "a queue."},
        {"Part of macOS", "Part of Linux"},
        {"Pressure was green only %@%% of the %@. It was tight for %@, and that is when a Mac feels slow. "
         "Keeping fewer apps open helps too.",
         "Pressure was green only %@%% of the %@. It was tight for %@, and that is when a computer feels "
         "slow. Keeping fewer apps open helps too."},
        {"The Neural Engine runs Apple Intelligence and other AI on your Mac. It's fast and uses little "
         "battery, so seeing it busy is a good sign.",
         "The Neural Engine runs AI work on your computer. It's fast and uses little battery, so seeing it "
         "busy is a good sign."},
        {"The efficiency cores, where macOS runs background jobs, are full, so those jobs are waiting their "
         "turn. Your own apps still have room on the performance cores.",
         "The efficiency CPUs, where the system runs background jobs, are full, so those jobs are waiting "
         "their turn. Your own apps still have room on the performance CPUs."},
        {"This Mac doesn't report its graphics use.", "This computer doesn't report its graphics use."},
        {"Whole Mac, right now", "Whole computer, right now"},
        {"Work macOS doesn't tie to one app", "Work the system doesn't tie to one app"},
        {"Xcode is building, so the fans are running faster.", "A build is running, so the fans are running faster."},
        {"Xcode is building, so they're up", "A build is running, so they're up"},
        {"You'll approve it in System Settings › General › Login Items & Extensions.",
         "You'll approve it with an administrator's password."},
        {"You're close to this Mac's limit.", "You're close to this computer's limit."},
        {"You're on battery, so macOS has the fans.", "You're on battery, so the system has the fans."},
        {"Your Mac gets hot", "Your computer gets hot"},
        {"Your Mac gets hotter than", "Your computer gets hotter than"},
        {"Your Mac is busy, mostly because of %@.", "Your computer is busy, mostly because of %@."},
        {"Your Mac is busy, with no single app behind it.",
         "Your computer is busy, with no single app behind it."},
        {"Your Mac is charging.", "Your computer is charging."},
        {"Your Mac is cool.", "Your computer is cool."},
        {"Your Mac is downloading.", "Your computer is downloading."},
        {"Your Mac is hot.", "Your computer is hot."},
        {"Your Mac is out of memory right now.", "Your computer is out of memory right now."},
        {"Your Mac is plugged in and full enough.", "Your computer is plugged in and full enough."},
        {"Your Mac is quiet.", "Your computer is quiet."},
        {"Your Mac is uploading.", "Your computer is uploading."},
        {"Your Mac is warm, not hot.", "Your computer is warm, not hot."},
        {"Your Mac is working at an easy pace.", "Your computer is working at an easy pace."},
        {"Your Mac isn't running hot.", "Your computer isn't running hot."},
        {"Your Mac needs you", "Your computer needs you"},
        {"Your Mac needs you right now", "Your computer needs you right now"},
        {"iCloud finished syncing", "File sync finished"},
        {"iCloud is syncing your files", "Your files are syncing"},
        {"iCloud synced your files for %@", "Your files synced for %@"},
        {"It stops the way pressing Control-C in its terminal would. Your code and the terminal stay open, and "
         "you can start it again.",
         "It stops the way pressing Ctrl+C in its terminal would. Your code and the terminal stay open, and you "
         "can start it again."},
        {"It was using %@ of your Mac.", "It was using %@ of your computer."},
        {"Mac", "Computer"},
        {"Mac name: %@", "Computer name: %@"},
        {"Mac status", "Computer status"},
        {"macOS can clear", "Linux can clear"},
        {"macOS didn't accept that change.", "The system didn't accept that change."},
        {"macOS hasn't let Quorvel see your Focus yet, so banners still show.",
         "Quorvel can't see your desktop's Do Not Disturb yet, so banners still show."},
        {"macOS is in charge", "The system is in charge"},
        {"macOS itself, always kept in place", "Linux itself, always kept in place"},
        {"macOS needs room to work, so apps may slow down or stop saving when it runs out.",
         "Linux needs room to work, so apps may slow down or stop saving when it runs out."},
        {"macOS", "Linux"},
        {"macOS %@", "%@"},
        {"macOS can't find the helper.", "The system can't find the helper."},
        {"macOS finished its update work", "The system finished its update work"},
        {"macOS hasn't allowed Audio Recording for Quorvel, so each app keeps its own volume. You can allow "
         "it in System Settings.",
         "The sound server hasn't allowed Quorvel to record sound, so each app keeps its own volume. You can "
         "allow it in Settings."},
        {"macOS is checking for or installing updates", "The system is checking for or installing updates"},
        {"macOS keeps that list to itself, so Quorvel can't show it here. System Settings can.",
         "Your desktop's own settings can add apps to this list and take them off."},
        {"macOS lists these by developer name, so Quorvel shows the app each one belongs to.",
         "Linux lists these by file name, so Quorvel shows the app each one belongs to."},
        {"macOS keeps this Mac cool on its own.", "The system keeps this computer cool on its own."},
        {"macOS's own processes now show exact numbers.", "The system's own processes now show exact numbers."},
        {"macOS's own log doesn't keep this, so it starts when you installed Quorvel.",
         "The system's own log doesn't keep this, so it starts when you installed Quorvel."},
        {"macOS's own processes show as estimates", "The system's own processes show as estimates"},
        {"macOS's own processes show estimates (\u2248)",
         "The system's own processes show estimates (\u2248)"},
        {"macOS's own processes, exactly (about 1 in 3)",
         "The system's own processes, exactly (about 1 in 3)"},
        {"Macs slow themselves down near 100\u00B0", "Computers slow themselves down near 100\u00B0"},
        {"Macs slow themselves down near 100\u00B0 to stay safe. Give it air and it cools off.",
         "Computers slow themselves down near 100\u00B0 to stay safe. Give it air and it cools off."},
        {"Memory pressure has been red for %@, so apps are pausing while macOS makes room.",
         "Memory pressure has been red for %@, so apps are pausing while Linux makes room."},
        {"No account and no analytics. Nothing leaves this Mac.",
         "No account and no analytics. Nothing is sent anywhere."},
        {"No app ran away with your Mac", "No app ran away with your computer"},
        {"No Homebrew services start with your Mac.", "No Homebrew services start with your computer."},
        {"Notification Center", "Desktop notifications"},
        {"Now %lld percent of the whole Mac", "Now %lld percent of the whole computer"},
        {"of your whole Mac", "of your computer"},
        {"part of macOS", "part of Linux"},
        {"Quitting %@ wouldn't help: macOS starts it again.",
         "Quitting %@ wouldn't help: the system starts it again."},
        {"Quitting it doesn't help: macOS starts it again.",
         "Quitting it doesn't help: the system starts it again."},
        {"Quorvel can\u2019t pause %@. It belongs to macOS.",
         "Quorvel can\u2019t pause %@. It belongs to the system."},
        {"Quorvel can\u2019t quit %@. It belongs to macOS.",
         "Quorvel can\u2019t quit %@. It belongs to the system."},
        {"Quorvel couldn't read this Mac's storage.", "Quorvel couldn't read this computer's storage."},
        {"Quorvel has no history for %@. It records while it runs, and keeps what macOS noted for the 4 days "
         "before it was installed.",
         "Quorvel has no history for %@. It records while it runs, and keeps what the system noted for the 4 "
         "days before it was installed."},
        {"Quorvel needs a few hours of history before it can say whether this Mac has enough memory.",
         "Quorvel needs a few hours of history before it can say whether this computer has enough memory."},
        {"Quorvel quit %@, then watched your Mac for %lld seconds.",
         "Quorvel quit %@, then watched your computer for %lld seconds."},
        {"Quorvel sees your own apps right away. A small helper lets it see the rest of your Mac too.",
         "Quorvel sees your own apps right away. A small helper lets it see the rest of your computer too."},
        {"Quorvel watches the user's Mac and explains it in plain English: what is slowing it down, what "
         "each process is, and whether it is safe to quit. Use why_is_my_mac_slow first when the Mac feels "
         "slow. Explanations of processes come from Quorvel's written guide; when it has no entry it says "
         "so, and you should not guess. You cannot quit anything: ask_to_quit_app only asks the user in "
         "Quorvel.",
         "Quorvel watches the user's computer and explains it in plain English: what is slowing it down, "
         "what each process is, and whether it is safe to quit. Use why_is_my_mac_slow first when the "
         "computer feels slow. Explanations of processes come from Quorvel's written guide; when it has no "
         "entry it says so, and you should not guess. You cannot quit anything: ask_to_quit_app only asks "
         "the user in Quorvel."},
        {"Right now %@ is using %@ of your Mac and %@ across %lld processes.",
         "Right now %@ is using %@ of your computer and %@ across %lld processes."},
        {"Right now %@ is using %@ of your Mac and %@ in one process.",
         "Right now %@ is using %@ of your computer and %@ in one process."},
        {"Right now your Mac is downloading %@ and uploading %@.",
         "Right now your computer is downloading %@ and uploading %@."},
        {"Right now: %@ of your Mac and %@", "Right now: %@ of your computer and %@"},
        {"Running apps with their helpers grouped under them: share of the whole Mac's CPU, memory, what "
         "each is doing, and whether it is safe to quit.",
         "Running apps with their helpers grouped under them: share of the whole computer's CPU, memory, "
         "what each is doing, and whether it is safe to quit."},
        {"See what's slowing your Mac", "See what's slowing your computer"},
        {"Share of your whole Mac", "Share of your whole computer"},
        {"Share of your whole Mac, every half hour", "Share of your whole computer, every half hour"},
        {"Share of your whole Mac, minute by minute", "Share of your whole computer, minute by minute"},
        {"Share of your whole Mac. About %lld%% more is from short-lived tasks.",
         "Share of your whole computer. About %lld%% more is from short-lived tasks."},
        {"Show in Finder", "Show in Files"},
        {"Show Project in Finder", "Show Project in Files"},
        {"Spotlight finished indexing", "File search finished indexing"},
        {"Spotlight indexed your files for %@", "File search indexed your files for %@"},
        {"Spotlight is indexing new files", "File search is indexing new files"},
        {"Taking a first look at your Mac.", "Taking a first look at your computer."},
        {"That is very little: macOS needs room to work, so it's worth making space.",
         "That is very little: Linux needs room to work, so it's worth making space."},
        {"The days before you installed Quorvel come from macOS's own log, so nothing is missing.",
         "The days before you installed Quorvel come from the system's own log, so nothing is missing."},
        {"The helper didn't answer, so the fans stay with macOS.",
         "The helper didn't answer, so the fans stay with the system."},
        {"The helper is running. macOS's own processes now show exact numbers.",
         "The helper is running. The system's own processes now show exact numbers."},
        {"This is part of macOS. Leave it running.", "This is part of Linux. Leave it running."},
        {"This is part of macOS. Your Mac needs it, so Quorvel leaves it running.",
         "This is part of Linux. Your computer needs it, so Quorvel leaves it running."},
        {"This Mac", "This computer"},
        {"This Mac doesn't let its fan mode be read, so Quorvel leaves the fans to macOS.",
         "This computer doesn't let its fan mode be read, so Quorvel leaves the fans to the system."},
        {"This Mac has no battery, and no connected device reports one.",
         "This computer has no battery, and no connected device reports one."},
        {"This Mac has no battery.", "This computer has no battery."},
        {"This Mac has no fans.", "This computer has no fans."},
        {"This Mac has none, and no device reports one.",
         "This computer has none, and no device reports one."},
        {"This Mac is too hot for a set fan speed, so the fans are back with macOS.",
         "This computer is too hot for a set fan speed, so the fans are back with the system."},
        {"this Mac only", "this computer only"},
        {"This Mac refused the fan speed (code %lld), so the fans are back with macOS.",
         "This computer refused the fan speed (code %lld), so the fans are back with the system."},
        {"This Mac refused to unlock its fans (code %lld), so they stay with macOS.",
         "This computer refused to unlock its fans (code %lld), so they stay with the system."},
        {"This Mac's fans can't be controlled.", "This computer's fans can't be controlled."},
        {"This Mac's fans can't be read.", "This computer's fans can't be read."},
        {"This process belongs to macOS or another user, so these are estimates. Exact numbers need the Full "
         "System Metrics helper.",
         "This process belongs to the system or another user, so these are estimates. Exact numbers need the "
         "Full System Metrics helper."},
        {"Time Machine backed up for %@", "A backup ran for %@"},
        {"Time Machine finished backing up", "The backup finished"},
        {"Time Machine is backing up", "A backup is running"},
        {"Using the most right now: %@ of your Mac.", "Using the most right now: %@ of your computer."},
        {"Watching your Mac\u2026", "Watching your computer\u2026"},
        {"We don't have a plain-English description of %@ yet, so here is what this Mac can prove.",
         "We don't have a plain-English description of %@ yet, so here is what this computer can prove."},
        {"What is slowing the Mac down right now, whether it is safe to quit, what is busy but normal "
         "(indexing, backups, syncing), and the busiest apps. Says so when nothing is wrong.",
         "What is slowing the computer down right now, whether it is safe to quit, what is busy but normal "
         "(indexing, backups, syncing), and the busiest apps. Says so when nothing is wrong."},
        {"What stood out on this Mac over the last hours (apps that ran hot, memory running short) and which "
         "apps used the most energy. Recorded by Quorvel while it runs.",
         "What stood out on this computer over the last hours (apps that ran hot, memory running short) and "
         "which apps used the most energy. Recorded by Quorvel while it runs."},
        {"Whole Mac", "Whole computer"},
        {"Why is my Mac slow?", "Why is my computer slow?"},
        {"Why the Mac is slow", "Why the computer is slow"},
        {"Your Mac", "Your computer"},
        {"Your Mac %@.", "Your computer %@."},
        {"Your Mac and the devices that report a battery.",
         "Your computer and the devices that report a battery."},
        {"Your Mac cooled down", "Your computer cooled down"},
        {"Your Mac has run out of memory.", "Your computer has run out of memory."},
        {"Your Mac is at %lld\u00B0", "Your computer is at %lld\u00B0"},
        {"Your Mac is busy, but nothing needs you.", "Your computer is busy, but nothing needs you."},
        {"Your Mac is fine", "Your computer is fine"},
        {"Your Mac is fine. Nothing needs you.", "Your computer is fine. Nothing needs you."},
        {"Your Mac is out of memory", "Your computer is out of memory"},
        {"Your Mac is plugged in, at %@.", "Your computer is plugged in, at %@."},
        {"Your Mac is running hot.", "Your computer is running hot."},
        {"Your Mac is running low on memory.", "Your computer is running low on memory."},
        {"Your Mac is too hot and is slowing itself down.",
         "Your computer is too hot and is slowing itself down."},
        {"Your Mac ran hot for %@", "Your computer ran hot for %@"},
        {"Your Mac reached %lld\u00B0, so Quorvel gave the fans back to macOS.",
         "Your computer reached %lld\u00B0, so Quorvel gave the fans back to the system."},
        {"Your Mac started running hot", "Your computer started running hot"},
        {"Your Mac was busy %@. %@", "Your computer was busy %@. %@"},
        {"Your Mac's own work", "Your computer's own work"},
        {"Your Mac, in plain English.", "Your computer, in plain English."},
        {"Your Mac, right now", "Your computer, right now"},
    };
    // The table is built once, on the first call, and C++ makes that safe when several threads
    // arrive together. It lives until the program ends, so callers may keep the returned reference
    // and no copy is made. Being constant, it can't be extended at run time; a new text needs a
    // row above.
    return table;
}

// Builds a fresh map from the table at each call, so calling it again hands over the same pairs
// once more. The whole map goes to the catalogue in a single step, after it is complete, instead
// of one text at a time.
void LinuxEnglish::use()
{
    // One English text has one Linux form here, whichever page shows it. "Arrives in a later
    // update" becomes a sentence about apps that stop responding, so code that uses that same key
    // for something else would get that sentence as well; such a text needs its own English
    // wording. emplace keeps the first pair when a key is repeated, so a second row with the same
    // English text would have no effect. The order of the rows otherwise doesn't matter, because
    // the map sorts its keys. std::less<> allows lookups by a string view or literal without first
    // building a std::string.
    std::map<std::string, std::string, std::less<>> table;
    for (const LinuxEnglishEntry& entry : entries())
        table.emplace(entry.english, entry.onLinux);
    // The map is moved because it isn't needed here afterwards, which spares a second copy of
    // several hundred texts. The table behind entries() is untouched, since the loop only read
    // from it.
    StringCatalogue::setTranslations(std::move(table));
}

} // namespace quorvel

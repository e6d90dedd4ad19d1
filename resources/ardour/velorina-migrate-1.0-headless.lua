-- Runs the action velorina-migrate-1.0.lua (beside this file) on a session without Ardour's
-- window: ardour7-lua loads the session with no audio device, moves every velorina plug-in of
-- release 1.0 to the current plug-in and saves the session as the snapshot given (by default its
-- own). The session as it was stays as the snapshot "<its snapshot> (velorina 1.0)".
-- usage: ardour7-lua -- velorina-migrate-1.0-headless.lua SESSION_FOLDER SESSION_NAME [SNAPSHOT]
-- Exits with 0 when every such plug-in was moved, 1 when one was not or the session did not load,
-- 2 on bad arguments.
local folder, name, snapshot = arg[1], arg[2], arg[3] or ""

if not folder or not name or arg[4] then
	print ("usage: ardour7-lua -- velorina-migrate-1.0-headless.lua SESSION_FOLDER SESSION_NAME [SNAPSHOT]")
	os.exit (2)
end

local here = debug.getinfo (1, "S").source:match ("^@(.*)/[^/]*$") or "."
ardour = function () end
dofile (here .. "/velorina-migrate-1.0.lua")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)

if not load_session (folder, name) then
	print ("velorina: the session " .. name .. " in " .. folder .. " does not load")
	os.exit (1)
end

factory () ()
Session:save_state (snapshot, false, false, false, false, false)
close_session ()
os.exit (#velorinaMigration.problems == 0 and 0 or 1)

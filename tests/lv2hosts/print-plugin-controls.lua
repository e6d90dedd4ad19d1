-- Prints, for each track of an Ardour session, the values of the control inputs of its first
-- plug-in as Ardour's own controls hold them, in port order: "controls: value,value,...". The
-- bypass and Ardour's hidden ports are left out.
-- usage: ardour7-lua print-plugin-controls.lua FOLDER SNAPSHOT
local folder, snapshot = arg[1], arg[2]

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (load_session (folder, snapshot), "cannot load the session")

for track in Session:get_tracks ():iter () do
  local processor = track:nth_plugin (0)
  local plugin = processor:to_insert ():plugin (0)
  local values, n = {}, 0

  for port = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_is_control (port) then
      local label = plugin:parameter_label (port)
      if plugin:parameter_is_input (port) and label ~= "Enabled" and label ~= "Free Wheeling" and label ~= "hidden" then
        values[#values + 1] = string.format ("%.9g", ARDOUR.LuaAPI.get_processor_param (processor, n, true))
      end
      n = n + 1
    end
  end

  print ("controls: " .. table.concat (values, ","))
end

close_session ()

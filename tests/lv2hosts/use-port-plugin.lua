-- Puts the port plug-in in place of the plug-in of every track of an Ardour session, sets its
-- control ports, gives the last track automation in Play that steps from one value of each control
-- to another (held until one sample, ramping to the next from another), and saves the session as a
-- snapshot. Ardour numbers a plug-in's controls among its control inputs for set_processor_param,
-- and by port index for automation; it keeps the automation in beats, 25 samples a tick at its
-- default tempo, so the two samples must lie further apart than that.
-- usage: ardour7-lua use-port-plugin.lua FOLDER NAME SNAPSHOT PLUGIN_URI HELD_UNTIL STEPPED_FROM
--                    FIRST_CONTROL_PORT VALUES_OF_TRACK_1 ... VALUES_OF_TRACK_N STEPS_OF_TRACK_N
-- VALUES are "value,value,..." and STEPS "before:after,before:after,...", in the order of the ports.
local folder, name, snapshot, uri = arg[1], arg[2], arg[3], arg[4]
local heldUntil, steppedFrom, firstControl = tonumber (arg[5]), tonumber (arg[6]), tonumber (arg[7])

local function split (text, separator)
  local parts = {}
  for part in string.gmatch (text, "[^" .. separator .. "]+") do parts[#parts + 1] = part end
  return parts
end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start (false)
assert (load_session (folder, name), "cannot load the session")

local tracks = {}
for t in Session:get_tracks ():iter () do tracks[#tracks + 1] = t end
assert (#arg == 7 + #tracks + 1, "expected the values of " .. #tracks .. " tracks and the steps of the last")

for n, t in ipairs (tracks) do
  t:remove_processor (t:nth_plugin (0), nil, true)
  local p = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
  assert (not p:isnil (), "the port plug-in is not found")
  t:add_processor_by_index (p, 0, nil, true)

  for control, value in ipairs (split (arg[7 + n], ",")) do
    assert (ARDOUR.LuaAPI.set_processor_param (p, control - 1, tonumber (value)), "cannot set control " .. control)
  end

  if n == #tracks then
    local insert = p:to_insert ()
    local finish = Session:current_end_sample ()

    for control, values in ipairs (split (arg[7 + n + 1], ",")) do
      local before, after = table.unpack (split (values, ":"))
      local parameter = Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, firstControl + control - 1)
      local automation = insert:to_automatable ():automation_control (parameter, true)
      assert (not automation:isnil (), "no automation of control " .. control)
      local list = automation:alist ()
      list:add (Temporal.timepos_t (0), tonumber (before), false, false)
      list:add (Temporal.timepos_t (heldUntil), tonumber (before), false, false)
      list:add (Temporal.timepos_t (steppedFrom), tonumber (after), false, false)
      list:add (Temporal.timepos_t (finish), tonumber (after), false, false)
      automation:set_automation_state (ARDOUR.AutoState.Play)
    end
  end
end

Session:save_state (snapshot, false, false, false, false, false)
close_session ()

ardour {
	["type"] = "EditorAction",
	name = "Velorina: Move 1.0 Plug-ins to the Current One",
	license = "GPL-3.0-or-later",
	author = "brightmoss",
	description = [[Replaces every velorina plug-in of release 1.0 (LV2 urn:brightmoss:velorina) in the session by the current velorina (urn:brightmoss:velorina:2), in the same place, with the same values, automation, bypass and activation. The session as it was is first saved as the snapshot "<snapshot> (velorina 1.0)".]]
}

-- The values come from each plug-in's state as Ardour saves it (the plug-in's own base64 of its
-- parameters), the automation from its property lanes, copied point for point into the current
-- plug-in's control-port lanes, in the same time domain and interpolation, so the session sounds
-- exactly as before.
function factory () return function ()
	local oldUri, newUri = "urn:brightmoss:velorina", "urn:brightmoss:velorina:2"

	-- The current plug-in's control inputs, in port order; then its bypass.
	local controlIds = { "input", "saturation", "intensity", "output", "color", "GainCompensate_ID", "oversamplingrate_ID" }
	local bypassLabel = "Enabled"

	local function readFile (path)
		local file = io.open (path, "rb")
		if not file then return nil end
		local text = file:read ("a")
		file:close ()
		return text
	end

	-- JUCE's base64: the length in bytes, a dot, then six bits a character, lowest bits first.
	local function decodeState (text)
		local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
		local size, characters = text:match ("^(%d+)%.(.*)$")
		if not size then return nil end
		local bytes, bit = {}, 0
		for i = 1, tonumber (size) do bytes[i] = 0 end
		for character in characters:gmatch (".") do
			local value = alphabet:find (character, 1, true)
			if not value then return nil end
			for b = 0, 5 do
				local index = bit + b
				local byte = index // 8 + 1
				if bytes[byte] and ((value - 1) >> b) & 1 == 1 then
					bytes[byte] = bytes[byte] | (1 << (index % 8))
				end
			end
			bit = bit + 6
		end
		local text = {}
		for i, byte in ipairs (bytes) do text[i] = string.char (byte) end
		return table.concat (text)
	end

	-- The parameters a state holds: <PARAM id="..." value="..."/> (1.0.4 left out the value of
	-- a parameter still at its default, which keeps the current plug-in's default too).
	local function valuesOfState (stateText)
		local values = {}
		local encoded = stateText and stateText:match ("<" .. oldUri .. ":StateString>%s*\"([^\"]*)\"")
		local xml = encoded and decodeState (encoded)
		if not xml then return nil end
		for attributes in xml:gmatch ("<PARAM%s([^>]*)/>") do
			local id, value = attributes:match ("id=\"([^\"]*)\""), attributes:match ("value=\"([^\"]*)\"")
			if id and value then values[id] = tonumber (value) end
		end
		return values
	end

	-- Where the snapshot just saved keeps the state of the processor with that ID.
	local function stateFileOf (snapshotText, processorId)
		local first = snapshotText:find ("<Processor id=\"" .. processorId .. "\"", 1, true)
		if not first then return nil end
		local last = snapshotText:find ("</Processor>", first, true) or #snapshotText
		local stateDir = snapshotText:sub (first, last):match ("state%-dir=\"([^\"]+)\"")
		return stateDir and ARDOUR.LuaAPI.build_filename (Session:path (), "plugins", processorId, stateDir, "state.ttl")
	end

	-- The index among all control ports (as set_processor_param counts them) of each control input
	-- of the plug-in, by its label, and its port number.
	local function controlPorts (insert)
		local plugin, ports, n = insert:plugin (0), {}, 0
		for port = 0, plugin:parameter_count () - 1 do
			if plugin:parameter_is_control (port) then
				if plugin:parameter_is_input (port) then
					ports[#ports + 1] = { label = plugin:parameter_label (port), n = n, port = port }
				end
				n = n + 1
			end
		end
		return ports
	end

	local function copyLane (from, to)
		to:alist ():clear_list ()
		to:alist ():set_interpolation (from:alist ():interpolation ())
		for event in from:alist ():events ():iter () do
			to:alist ():add (event.when, event.value, false, false)
		end
		to:set_automation_state (from:automation_state ())
	end

	local function laneOf (insert, port)
		return insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, port), true)
	end

	-- The time domain of the plug-in's automation, so that its points keep their samples.
	local function timeDomainOf (insert)
		for parameter in insert:to_automatable ():all_automatable_params ():iter () do
			local control = insert:to_automatable ():automation_control (parameter, false)
			for event in control:alist ():events ():iter () do
				return event.when:time_domain ()
			end
		end
		return Temporal.TimeDomain.AudioTime
	end

	local function migrate (route, old, values)
		local oldInsert = old:to_insert ()
		local new = ARDOUR.LuaAPI.new_plugin_with_time_domain (Session, newUri, ARDOUR.PluginType.LV2, timeDomainOf (oldInsert), "")
		if new:isnil () then
			return "the current velorina plug-in (" .. newUri .. ") is not installed"
		end
		local newInsert = new:to_insert ()
		local ports = controlPorts (newInsert)

		for index, id in ipairs (controlIds) do
			if values[id] ~= nil and not ARDOUR.LuaAPI.set_processor_param (new, ports[index].n, values[id]) then
				return "the value " .. values[id] .. " of " .. id .. " is outside its range"
			end
		end

		-- Automation: each property lane onto its control port, the bypass port onto the bypass port.
		local oldPlugin = oldInsert:plugin (0)
		for parameter in oldInsert:to_automatable ():all_automatable_params ():iter () do
			local control = oldInsert:to_automatable ():automation_control (parameter, false)
			local target = nil
			local property = control:name ():match ("^property%-" .. oldUri:gsub ("%p", "%%%0") .. ":(.+)$")
			if property then
				for index, controlId in ipairs (controlIds) do
					if controlId == property then target = ports[index].port end
				end
			elseif parameter:type () == ARDOUR.AutomationType.PluginAutomation and oldPlugin:parameter_label (parameter:id ()) == bypassLabel then
				for _, port in ipairs (ports) do
					if port.label == bypassLabel then
						target = port.port
						ARDOUR.LuaAPI.set_processor_param (new, port.n, control:get_value ())
					end
				end
			end
			if target ~= nil and control:alist ():size () > 0 then
				copyLane (control, laneOf (newInsert, target))
			end
		end

		-- The replaced plug-in is gone once replaced.
		local enabled, active = oldInsert:enabled (), old:active ()
		if route:replace_processor (old, new, nil) ~= 0 then
			return "Ardour did not replace the plug-in"
		end
		newInsert:enable (enabled)
		if not active then newInsert:deactivate () end
		return nil
	end

	-- The session as it was, with every plug-in's state as it stands, as a snapshot of its own.
	local backup = Session:snap_name () .. " (velorina 1.0)"
	Session:save_state (backup, false, false, false, false, false)
	local snapshotText = readFile (ARDOUR.LuaAPI.build_filename (Session:path (), backup .. ".ardour"))

	local moved, problems = 0, {}
	for route in Session:get_routes ():iter () do
		local i = 0
		while not route:nth_plugin (i):isnil () do
			local processor = route:nth_plugin (i)
			if processor:to_insert ():plugin (0):unique_id () == oldUri then
				local stateFile = snapshotText and stateFileOf (snapshotText, processor:to_stateful ():id ():to_s ())
				local values = stateFile and valuesOfState (readFile (stateFile))
				local problem = "its state cannot be read"
				if values then problem = migrate (route, processor, values) end
				if problem then
					problems[#problems + 1] = route:name () .. ": " .. problem
				else
					moved = moved + 1
				end
			end
			i = i + 1
		end
	end

	print ("velorina: moved " .. moved .. " plug-in(s) of release 1.0 to the current plug-in; the session as it was is the snapshot \"" .. backup .. "\"")
	for _, problem in ipairs (problems) do
		print ("velorina: not moved: " .. problem)
	end
	velorinaMigration = { moved = moved, problems = problems }
end end

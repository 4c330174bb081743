-- Orvane in Ardour, run by ardour7-lua with the dummy backend (no display, sound card or JACK):
-- a session with a stereo track playing a clip, Orvane inserted by URI with the given settings,
-- exported, saved, reopened and exported again. Prints what it set and what came back; the
-- caller compares the exports and the saved state.
--
-- usage: ardour7-lua -- roundtrip.lua SESSION-DIR CLIP.wav FRAMES URI FIRST-DIR SECOND-DIR PRESET-ID NAME=VALUE...

local session_dir, clip_path, frames, uri, first_dir, second_dir, preset = table.unpack(arg, 1, 7)
frames = tonumber(frames)
assert(preset and frames, "usage: roundtrip.lua SESSION-DIR CLIP.wav FRAMES URI FIRST-DIR SECOND-DIR PRESET-ID NAME=VALUE...")
local settings = {}
for i = 8, #arg do
  local name, value = arg[i]:match("^(.-)=(.*)$")
  assert(name and tonumber(value), "not NAME=NUMBER: " .. arg[i])
  settings[#settings + 1] = { name = name, value = tonumber(value) }
end
local name = session_dir:match("([^/]+)/*$")
local track_name = "Bus"

local function read_file(path)
  local f = assert(io.open(path, "rb"))
  local data = f:read("a")
  f:close()
  return data
end

local function write_file(path, data)
  local f = assert(io.open(path, "wb"))
  assert(f:write(data))
  assert(f:close())
end

-- A Lua variable still holding a route or processor when its session closes makes the next
-- load_session wait for ever: every caller drops its references before this.
local function close()
  collectgarbage()
  close_session()
end

-- Ardour 7.3 cannot import a file without its editor, so the clip goes into the saved session as
-- a recorded take does: one source per channel of the file, one region over both in the track's
-- playlist. The region's fades are off, so the clip plays unchanged from its first frame.
local function add_clip_to_session()
  local file = session_dir .. "/" .. name .. ".ardour"
  local xml = read_file(file)
  local counter = tonumber(xml:match('<Session [^>]*id%-counter="(%d+)"'))
  local superclock = tonumber(xml:match('superclocks%-per%-second="(%d+)"'))
  local rate = tonumber(xml:match('<Session [^>]*sample%-rate="(%d+)"'))
  assert(counter and superclock and rate, "the session file lacks its id counter, clock or rate")
  local playlist = xml:match('<Playlist id="%d+" name="' .. track_name .. '"[^>]*/>')
  assert(playlist, "the track's playlist is missing from " .. file)

  local clip = clip_path:match("([^/]+)$")
  write_file(session_dir .. "/interchange/" .. name .. "/audiofiles/" .. clip, read_file(clip_path))
  local left, right, region = counter + 1, counter + 2, counter + 3
  local sources = ""
  for channel, id in ipairs({ left, right }) do
    sources = sources .. string.format(
      '    <Source name="%s" type="audio" flags="" id="%d" captured-for="%s" channel="%d" origin="" gain="1"' ..
      ' natural-position="a0" timestamp="0" take-id=""/>\n', clip, id, track_name, channel - 1)
  end
  local region_xml = string.format(
    '      <Region name="%s" id="%d" type="audio" start="a0" length="a%d@a0" sync-position="a0"' ..
    ' ancestral-start="a0" ancestral-length="a0@a0" stretch="1" shift="1" layering-index="0" muted="0" opaque="1"' ..
    ' locked="0" whole-file="0" import="0" external="0" hidden="0" position-locked="0" envelope-active="0"' ..
    ' default-fade-in="0" default-fade-out="0" fade-in-active="0" fade-out-active="0" scale-amplitude="1"' ..
    ' channels="2" source-0="%d" source-1="%d" master-source-0="%d" master-source-1="%d"/>\n',
    clip, region, frames * (superclock // rate), left, right, left, right)
  local replaced
  xml, replaced = xml:gsub("<Sources/>", function() return "<Sources>\n" .. sources .. "  </Sources>" end, 1)
  assert(replaced == 1, "no empty source list in " .. file)
  xml = xml:gsub(playlist:gsub("%p", "%%%0"), function()
    return playlist:sub(1, -3) .. ">\n" .. region_xml .. "    </Playlist>"
  end, 1)
  xml = xml:gsub('(<Session [^>]*id%-counter=")%d+', "%1" .. (region + 1), 1)
  write_file(file, xml)
end

-- A new track's outputs reach the master bus through Ardour's auto-connect thread, which on a busy
-- machine has not run yet when the session is saved: that session, and every export of it, would be
-- silent. The track is connected here; the auto-connect thread may still make the same connections.
local function connect_to_master(session, track)
  local outputs, master = track:output(), session:master_out():input()
  for channel = 0, 1 do
    local output, input = outputs:audio(channel), master:audio(channel):name()
    if not output:connected_to(input) then
      output:connect(input)
    end
    assert(output:connected_to(input), "cannot connect " .. output:name() .. " to " .. input)
  end
end

local function insert_orvane(session)
  local plugin = ARDOUR.LuaAPI.new_plugin(session, uri, ARDOUR.PluginType.LV2, "")
  assert(not plugin:isnil(), "Ardour found no LV2 plug-in " .. uri)
  local route = session:route_by_name(track_name)
  assert(route:add_processor_by_index(plugin, 0, nil, true) == 0, "the track refused the plug-in")
end

-- Control indices as set_processor_param counts them (every control port, inputs and outputs),
-- by the port's name.
local function control_indices(processor)
  local plugin = processor:to_insert():plugin(0)
  local indices, n = {}, 0
  for port = 0, plugin:parameter_count() - 1 do
    if plugin:parameter_is_control(port) then
      indices[plugin:parameter_label(port)] = n
      n = n + 1
    end
  end
  return indices
end

local function orvane_on_track(session)
  local processor = session:route_by_name(track_name):nth_plugin(0)
  assert(not processor:isnil() and processor:to_insert():plugin(0):unique_id() == uri,
    "the track holds no " .. uri)
  return processor
end

local function apply_settings(session)
  local processor = orvane_on_track(session)
  local indices = control_indices(processor)
  for _, s in ipairs(settings) do
    assert(indices[s.name], "the plug-in has no control named " .. s.name)
    assert(ARDOUR.LuaAPI.set_processor_param(processor, indices[s.name], s.value), "cannot set " .. s.name)
  end
end

-- Returns false when a setting did not come back.
local function report_settings(session, when)
  local processor = orvane_on_track(session)
  local indices = control_indices(processor)
  local same = true
  for _, s in ipairs(settings) do
    local value = ARDOUR.LuaAPI.get_processor_param(processor, indices[s.name], true)
    local near = math.abs(value - s.value) <= 1e-6 * math.max(1, math.abs(s.value))
    same = same and near
    print(string.format("%s: %s = %.9g (set %.9g)%s", when, s.name, value, s.value, near and "" or "  <- differs"))
  end
  return same
end

local function export(session, folder)
  local e = session:simple_export()
  e:set_folder(folder)
  e:set_range(0, frames)
  assert(e:set_preset(preset), "the export preset " .. preset .. " is not installed")
  assert(e:check_outputs(), "nothing to export")
  assert(e:run_export(), "the export to " .. folder .. " failed")
  print("exported " .. folder)
end

local session = create_session(session_dir, name, 48000)
assert(session, "cannot create a session in " .. session_dir)
print("backend: " .. AudioEngine:current_backend_name())
local tracks = session:new_audio_track(2, 2, nil, 1, track_name, ARDOUR.PresentationInfo.max_order,
  ARDOUR.TrackMode.Normal, true, false)
assert(tracks:size() == 1, "no track")
connect_to_master(session, tracks:front())
tracks = nil
session:save_state("", false, false, false, false, false)
session = nil
close()

add_clip_to_session()
session = load_session(session_dir, name)
assert(session, "cannot load the session with the clip")
local regions = session:route_by_name(track_name):to_track():playlist():region_list():size()
assert(regions == 1, "the track holds " .. regions .. " regions, not the clip")
insert_orvane(session)
apply_settings(session)
local applied = report_settings(session, "set")
export(session, first_dir)
assert(session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
session = nil
close()

session = load_session(session_dir, name)
assert(session, "cannot reopen the saved session")
local restored = report_settings(session, "reopened")
export(session, second_dir)
session = nil
close()
assert(applied and restored, "a setting differs (above)")
print("done")

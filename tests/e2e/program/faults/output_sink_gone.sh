# The sound output chosen by name in the settings file, on PulseAudio and on
# PipeWire: the keys are heard on that sink and not on the default one; once
# the sink is removed while the program runs, they are heard on the default
# sink, no key is lost, and stderr says so once.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

export XDG_CONFIG_HOME=$VOX_OUT/config
mkdir -p "$XDG_CONFIG_HOME/voxaline"
printf '[tones]\noutput=desk_speaker\n' >"$XDG_CONFIG_HOME/voxaline/voxaline.conf"
sink_listed() { pactl list short sinks | awk '{print $2}' | grep -qx desk_speaker; }
told() { grep -c 'sound output "desk_speaker" is not there' "$VOX_OUT/$1.err" || true; }

for server in pulseaudio pipewire; do
    VOX_SESSION_AUDIO=$server desk_start
    module=$(pactl load-module module-null-sink sink_name=desk_speaker format=u8 rate=11025 channels=1) ||
        fail "no second sink on $server"
    wait_for 10 "the second sink is listed" sink_listed
    vox_start "$server"
    activate "$keypad_win"

    # On the chosen sink; the default one hears nothing meanwhile.
    parec -d vox.monitor --raw --format=u8 --rate=11025 --channels=1 --latency-msec=20 \
        >"$VOX_OUT/$server-default-meanwhile.raw" &
    meanwhile=$!
    VOX_PIDS+=("$meanwhile")
    REC_SINK=desk_speaker rec_start "$server-chosen"
    type_text 147
    expect_heard 147
    kill "$meanwhile"
    got=$("$VOX_DECODER" "$VOX_OUT/$server-default-meanwhile.raw")
    [[ -z $got ]] || fail "on $server the default sink heard '$got' too"
    (($(told "$server") == 0)) || fail "on $server a sink that is there was called gone"

    # The sink goes; the next keys go to the default sink, and it is told once.
    pactl unload-module "$module"
    wait_for 10 "the second sink is gone" eval '! sink_listed'
    rec_start "$server-default"
    type_text 2580
    expect_heard 2580
    rec_start "$server-default-again"
    type_text '#*'
    expect_heard '#*'
    (($(told "$server") == 1)) ||
        fail "on $server the gone sink was told $(told "$server") times: $(cat "$VOX_OUT/$server.err")"
    kill -TERM "$vox_pid"
    vox_expect_exit_zero
done

#!/usr/bin/env python3
"""Writes the game's sounds to content/sounds/ as small WAV files.

    python3 tools/sounds/make_sounds.py            # writes the sounds
    python3 tools/sounds/make_sounds.py --check    # fails if any sound is stale

Every sound is made here from oscillators, noise and envelopes: the engine
loops, the tyres and the wind, the engine's start and stop, the air brake,
the doors' pneumatic hiss, the horn, coins, a button click, rain, thunder,
a falling girl, a crowd, birds, a chime, the stop announcements and two
short music loops. Loops are seamless: their partials repeat a whole number
of times in the loop and their noise is cross-faded across the seam.

Mono, 16-bit, 22050 Hz. Standard library only; the output is deterministic
(fixed seeds, no timestamps). content/sounds/clips.json says which scene
sound plays which file.
"""
import array
import io
import math
import random
import sys
import wave
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "content" / "sounds"
RATE = 22050
TAU = 2 * math.pi


# ---- building blocks: lists of floats in -1..1 ----

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def lowpass(xs, cutoff):
    a = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for x in xs:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(xs, cutoff):
    low = lowpass(xs, cutoff)
    return [x - l for x, l in zip(xs, low)]


def bandpass(xs, low, high):
    return lowpass(highpass(xs, low), high)


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, v in enumerate(t):
            out[i] += v
    return out


def at(track, seconds, total):
    """The track placed `seconds` into a silent track of `total` seconds."""
    out = silence(total)
    start = int(seconds * RATE)
    for i, v in enumerate(track):
        if start + i < len(out):
            out[start + i] += v
    return out


def gain(xs, g):
    return [x * g for x in xs]


def normalise(xs, peak=0.8):
    top = max(abs(x) for x in xs) or 1.0
    return [x * peak / top for x in xs]


def envelope(xs, attack, release, hold=None):
    """Linear attack, then hold, then an exponential-looking release to 0."""
    n = len(xs)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    h = n - a - r if hold is None else int(hold * RATE)
    out = []
    for i, x in enumerate(xs):
        if i < a:
            g = i / a
        elif i < a + h:
            g = 1.0
        else:
            t = (i - a - h) / r
            g = max(0.0, 1 - t) ** 2
        out.append(x * g)
    return out


def decay(xs, seconds):
    return [x * math.exp(-i / (seconds * RATE)) for i, x in enumerate(xs)]


def seamless(xs, loop_seconds, fade_seconds=0.25):
    """A loop of loop_seconds from a longer track: its tail cross-faded over its head."""
    n, f = int(loop_seconds * RATE), int(fade_seconds * RATE)
    assert len(xs) >= n + f
    out = xs[:n]
    for i in range(f):
        w = i / f
        out[i] = xs[i] * w + xs[n + i] * (1 - w)
    return out


def tone(freq, seconds, partials=((1, 1.0),), phase=0.0):
    """A sum of sine partials (multiple, amplitude) at a fixed frequency."""
    n = int(seconds * RATE)
    return [sum(a * math.sin(TAU * freq * k * i / RATE + phase) for k, a in partials) for i in range(n)]


def sweep(f0, f1, seconds, partials=((1, 1.0),)):
    """A tone whose frequency glides from f0 to f1 (exponentially)."""
    n = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(n):
        f = f0 * (f1 / f0) ** (i / n)
        phase += TAU * f / RATE
        out.append(sum(a * math.sin(k * phase) for k, a in partials))
    return out


def engine(f0, seconds, harmonics, roughness, seed):
    """A diesel-like loop: a pulse train at the firing rate f0 through a low
    resonance, with a little cycle-to-cycle jitter that repeats each loop.
    f0 * seconds is a whole number, so the loop closes."""
    cycles = round(f0 * seconds)
    rng = random.Random(seed)
    jitter = [1 + roughness * rng.uniform(-1, 1) for _ in range(cycles)]
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        phase = f0 * i / RATE
        cycle = int(phase) % cycles
        p = phase - int(phase)
        v = sum(math.sin(TAU * k * phase) / k ** 1.1 for k in range(1, harmonics + 1))
        # Each firing is a short bump at the start of its cycle.
        bump = math.exp(-p * 9) * jitter[cycle]
        out.append(v * (0.45 + 0.55 * bump))
    # The bumps ride on the waveform's phase, which leaves an offset: take it out.
    mean = sum(out) / len(out)
    return normalise([x - mean for x in out], 0.7)


def noise_loop(seconds, seed, low, high, wobble_hz=0.0, wobble=0.0):
    track = bandpass(noise(seconds + 0.5, seed), low, high)
    track = seamless(track, seconds)
    if wobble:
        # Whole cycles of the swell in the loop, so it closes too.
        cycles = max(1, round(wobble_hz * seconds))
        track = [x * (1 - wobble + wobble * math.sin(TAU * cycles * i / len(track)) ** 2)
                 for i, x in enumerate(track)]
    return normalise(track, 0.6)


# ---- the sounds ----

def rain():
    hiss = bandpass(noise(3.5, 11), 900, 6000)
    rng = random.Random(12)
    drops = silence(3.5)
    for _ in range(260):
        start = rng.randrange(len(drops) - 400)
        f = rng.uniform(1800, 5000)
        for j in range(300):
            drops[start + j] += 0.5 * math.sin(TAU * f * j / RATE) * math.exp(-j / 40) * rng.uniform(0.4, 1)
    return normalise(seamless(mix(gain(hiss, 0.8), drops), 3.0), 0.6)


def thunder(seed, seconds):
    rng = random.Random(seed)
    crack = envelope(highpass(noise(0.25, seed), 1500), 0.002, 0.22)
    body = lowpass(lowpass(noise(seconds, seed + 1), 180), 240)
    # Rolling: a few swells of the rumble at random times.
    swells = [(rng.uniform(0.1, seconds * 0.6), rng.uniform(0.4, 1.2)) for _ in range(4)]
    rumble = []
    for i, x in enumerate(body):
        t = i / RATE
        g = sum(math.exp(-((t - c) / w) ** 2) for c, w in swells) + math.exp(-t / 0.4)
        rumble.append(x * g * math.exp(-t / (seconds * 0.45)))
    return normalise(mix(gain(crack, 0.3), normalise(rumble, 1.0)), 0.85)


def hiss(seconds, low=2000, attack=0.01):
    return envelope(highpass(noise(seconds, 21), low), attack, seconds * 0.7)


def door():
    # Pneumatic hiss, the leaf moving, then the clunk of the stop.
    total = 1.4
    air = gain(hiss(0.9, 2500, 0.02), 0.6)
    slide = gain(lowpass(noise(0.7, 22), 400), 0.6)
    slide = envelope(slide, 0.1, 0.3)
    clunk = decay(tone(70, 0.35, ((1, 1.0), (2.7, 0.4))), 0.06)
    rattle = decay(bandpass(noise(0.2, 23), 300, 1500), 0.03)
    return normalise(mix(at(air, 0, total), at(slide, 0.15, total), at(clunk, 0.9, total),
                         at(gain(rattle, 0.5), 0.9, total)), 0.8)


def air_brake():
    burst = envelope(highpass(noise(1.0, 31), 1800), 0.005, 0.8)
    return normalise(mix(burst, gain(decay(tone(90, 0.3), 0.05), 0.3)), 0.8)


def starter(seconds):
    # The starter motor: a whine chopped at the compression strokes.
    whine = sweep(160, 220, seconds, ((1, 1.0), (2, 0.4), (3, 0.2)))
    return [x * (0.5 + 0.5 * math.sin(TAU * 11 * i / RATE) ** 2) for i, x in enumerate(whine)]


def engine_start(idle_hz):
    total = 2.2
    crank = envelope(starter(0.9), 0.02, 0.15)
    # The engine catches: fast and loud, then settles to idle.
    n = int(1.4 * RATE)
    caught, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = idle_hz * (1 + 1.2 * math.exp(-t / 0.25))
        phase += f / RATE
        v = sum(math.sin(TAU * k * phase) / k for k in range(1, 9))
        caught.append(v * (0.5 + 0.5 * math.exp(-(phase % 1) * 8)))
    caught = envelope(caught, 0.03, 0.4)
    return normalise(mix(at(gain(crank, 0.6), 0, total), at(caught, 0.8, total)), 0.8)


def engine_stop():
    n = int(1.3 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 30 * math.exp(-t / 0.45)
        phase += f / RATE
        v = sum(math.sin(TAU * k * phase) / k for k in range(1, 8))
        out.append(v * (0.5 + 0.5 * math.exp(-(phase % 1) * 6)) * math.exp(-t / 0.5))
    shudder = decay(lowpass(noise(0.3, 41), 120), 0.08)
    return normalise(mix(out, at(gain(shudder, 0.8), 0.9, 1.3)), 0.8)


def horn():
    saw = ((1, 1.0), (2, 0.5), (3, 0.33), (4, 0.25), (5, 0.2))
    a = tone(311, 0.75, saw)
    b = tone(370, 0.75, saw)
    return normalise(envelope(lowpass(mix(a, b), 2500), 0.02, 0.12), 0.75)


def bell(freq, seconds, seed_phase=0.0):
    partials = ((1, 1.0), (2.76, 0.45), (5.4, 0.25), (8.93, 0.12))
    return decay(tone(freq, seconds, partials, seed_phase), seconds / 4)


def coins():
    total = 0.9
    pings = [at(gain(bell(f, 0.5), g), t, total)
             for f, t, g in ((2093, 0.0, 1.0), (2637, 0.08, 0.8), (3136, 0.16, 0.7), (2637, 0.3, 0.5))]
    jingle = decay(highpass(noise(0.4, 51), 4000), 0.08)
    return normalise(mix(*pings, at(gain(jingle, 0.3), 0.0, total)), 0.8)


def click():
    tick = decay(tone(1800, 0.04, ((1, 1.0), (2.3, 0.3))), 0.006)
    snap = decay(highpass(noise(0.04, 61), 3000), 0.003)
    return normalise(mix(tick, gain(snap, 0.5)), 0.7)


def voice(pitch_hz, seconds, seed, vowels=8):
    """Babble with the shape of speech: a glottal buzz through two moving
    formants, chopped into syllables."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    # Formant pairs of a few vowels.
    table = [(730, 1090), (530, 1840), (270, 2290), (570, 840), (440, 1020), (300, 870)]
    syl = [rng.choice(table) for _ in range(vowels)]
    buzz, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = pitch_hz * (1 + 0.08 * math.sin(TAU * 1.3 * t)) * (1 - 0.1 * t / seconds)
        phase += f / RATE
        buzz.append(2 * (phase % 1) - 1)
    out = []
    state = [0.0, 0.0, 0.0, 0.0]
    for i, x in enumerate(buzz):
        k = min(vowels - 1, i * vowels // n)
        f1, f2 = syl[k]
        # Two resonators (a simple two-pole band pass each).
        y = 0.0
        for j, fc in enumerate((f1, f2)):
            r = 0.97
            c = 2 * r * math.cos(TAU * fc / RATE)
            v = x + c * state[2 * j] - r * r * state[2 * j + 1]
            state[2 * j + 1], state[2 * j] = state[2 * j], v
            y += v * (1.0 if j == 0 else 0.5)
        s = (i * vowels / n) % 1
        out.append(y * math.sin(math.pi * s) ** 0.7)
    return normalise(out, 0.7)


def girl_fall():
    scream = voice(600, 0.9, 71, vowels=2)
    scream = [x * (1 - 0.5 * i / len(scream)) for i, x in enumerate(scream)]
    glide = sweep(900, 300, 0.9, ((1, 1.0), (2, 0.3)))
    fall = mix(scream, gain(glide, 0.25))
    thump = decay(lowpass(noise(0.4, 72), 150), 0.08)
    return normalise(mix(at(fall, 0, 1.6), at(gain(thump, 1.5), 1.0, 1.6)), 0.8)


def crowd():
    seconds = 4.0
    voices = [voice(rng_pitch, seconds + 0.5, 80 + k, vowels=int(6 + k * 2))
              for k, rng_pitch in enumerate((110, 140, 190, 220, 125, 170))]
    voices = [[x * (0.5 + 0.5 * math.sin(TAU * (0.3 + 0.1 * k) * i / RATE + k) ** 2) for i, x in enumerate(v)]
              for k, v in enumerate(voices)]
    murmur = lowpass(mix(*voices), 1800)
    return normalise(seamless(murmur, seconds), 0.55)


def ambience(seed):
    seconds = 4.0
    rumble = lowpass(noise(seconds + 0.5, seed), 250)
    hum = bandpass(noise(seconds + 0.5, seed + 1), 300, 1200)
    return normalise(seamless(mix(rumble, gain(hum, 0.3)), seconds), 0.45)


def birds():
    seconds = 4.0
    rng = random.Random(91)
    out = silence(seconds)
    for _ in range(9):
        start = rng.uniform(0, seconds - 0.3)
        f0 = rng.uniform(2500, 4200)
        chirp = envelope(sweep(f0, f0 * rng.uniform(1.2, 1.6), rng.uniform(0.06, 0.14)), 0.01, 0.04)
        for rep in range(rng.randint(1, 3)):
            out = mix(out, at(gain(chirp, rng.uniform(0.3, 0.7)), start + rep * 0.16, seconds))
    return normalise(out[:int(seconds * RATE)], 0.5)


def chime():
    total = 1.6
    return normalise(mix(at(bell(659, 1.0), 0, total), at(bell(523, 1.2), 0.45, total)), 0.7)


def announcement(pitch, seed):
    words = voice(pitch, 1.6, seed)
    return normalise(mix(at(gain(chime(), 0.6), 0, 3.2), at(words, 1.4, 3.2)), 0.75)


NOTE = {n: 440 * 2 ** ((k - 9) / 12) for k, n in enumerate(
    ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"])}


def note_hz(name, octave):
    return NOTE[name] * 2 ** (octave - 4)


def pluck(freq, seconds, bright):
    partials = [(k, bright ** (k - 1) / k) for k in range(1, 7)]
    return decay(tone(freq, seconds, partials), seconds / 3)


def music(chords, beat, voicing_octave, seed, bright):
    """A loop of the chords, one per bar of four beats: a bass note per bar and
    an arpeggio of eighth notes. The tails of the last notes wrap round to the
    loop's start, so the loop closes."""
    rng = random.Random(seed)
    bar = 4 * beat
    n = int(len(chords) * bar * RATE)
    out = [0.0] * n

    def add(track, t):
        s = int(t * RATE)
        for i, v in enumerate(track):
            out[(s + i) % n] += v

    for b, chord in enumerate(chords):
        t0 = b * bar
        root = note_hz(chord[0], 2)
        add(gain(pluck(root, bar, 0.3), 0.9), t0)
        add(gain(pluck(root, bar * 0.5, 0.3), 0.5), t0 + bar * 0.5)
        pattern = [0, 1, 2, 1, 0, 2, 1, 2]
        for k, idx in enumerate(pattern):
            f = note_hz(chord[idx], voicing_octave)
            if rng.random() < 0.15:
                f *= 2
            add(gain(pluck(f, beat * 1.5, bright), 0.35), t0 + k * beat / 2)
    return normalise(lowpass(out, 5000), 0.7)


def sounds():
    return {
        # Driving: the bus's engine loops (idle and under load), tyres and wind.
        "engine_idle": engine(24, 1.0, 10, 0.15, 1),
        "engine_drive": engine(40, 1.0, 14, 0.1, 2),
        "minibus_engine": engine(48, 1.0, 12, 0.08, 3),
        "minibus_hum": engine(60, 1.0, 6, 0.03, 4),
        "tyres": noise_loop(2.0, 5, 60, 500, 0.5, 0.2),
        "wind": noise_loop(3.0, 6, 300, 2500, 0.34, 0.4),
        "engine_start": engine_start(24),
        "minibus_start": engine_start(40),
        "engine_stop": engine_stop(),
        "air_brake": air_brake(),
        "door": door(),
        "horn": horn(),
        # Rewards and the screens.
        "coins": coins(),
        "click": click(),
        # Weather.
        "rain": rain(),
        "thunder1": thunder(101, 4.5),
        "thunder2": thunder(202, 5.5),
        # People and places.
        "girl_fall": girl_fall(),
        "crowd": crowd(),
        "city_ambience": ambience(111),
        "country_ambience": ambience(222),
        "birds": birds(),
        "chime": chime(),
        "voice_weather": announcement(180, 301),
        "voice_journey": announcement(200, 302),
        "voice_near": announcement(165, 303),
        # Music.
        "menu_theme": music([("C", "E", "G"), ("G", "B", "D"), ("A", "C", "E"), ("F", "A", "C")],
                            0.5, 5, 401, 0.5),
        "drive_music": music([("D", "F#", "A"), ("B", "D", "F#"), ("G", "B", "D"), ("A", "C#", "E")],
                             0.6, 4, 402, 0.35),
    }


def wav_bytes(samples):
    pcm = array.array("h", (max(-32767, min(32767, int(round(x * 32767)))) for x in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    return buf.getvalue()


def main(argv):
    check = "--check" in argv
    stale = []
    made = sounds()
    for name, samples in sorted(made.items()):
        data = wav_bytes(samples)
        path = OUT / f"{name}.wav"
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(path.name)
        else:
            OUT.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if check:
        extra = sorted(p.name for p in OUT.glob("*.wav") if p.stem not in made)
        if stale or extra:
            for name in stale:
                print(f"content/sounds/{name} is not what tools/sounds/make_sounds.py writes; run it again")
            for name in extra:
                print(f"content/sounds/{name} is made by no generator")
            return 1
        return 0
    print(f"wrote {len(made)} sounds to {OUT}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Writes the sound effects under assets/Audios/ (16-bit mono WAV, 22050 Hz).

Every effect is synthesised here from noise bursts, sweeps, plucks and envelopes; nothing is
sampled. Each clip is normalised to one common loudness (gated RMS, see LOUDNESS_DBFS) and held
under a peak ceiling, so nothing clips and no effect jumps out of the mix. Deterministic: the
noise comes from seeded generators, so re-running writes byte-identical files.

Run from the repository root: `tools/gen_sounds.py` (python3 from Debian, standard library only).
"""
import math
import random
import struct
import wave
from pathlib import Path

RATE = 22050
LOUDNESS_DBFS = -21.0  # gated RMS every clip is brought to
PEAK_CEILING = 0.84  # about -1.5 dBFS; a clip whose peak would pass it is turned down instead
OUT = Path(__file__).resolve().parent.parent / "assets" / "Audios"


# --- building blocks --------------------------------------------------------------------------


def n_samples(seconds):
    return int(round(seconds * RATE))


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n_samples(seconds))]


def silence(seconds):
    return [0.0] * n_samples(seconds)


def envelope(count, attack, decay, hold=0.0):
    """Linear attack, optional hold, exponential decay (time constant `decay`)."""
    out = []
    for i in range(count):
        t = i / RATE
        if t < attack:
            out.append(t / attack if attack > 0 else 1.0)
        elif t < attack + hold:
            out.append(1.0)
        else:
            out.append(math.exp(-(t - attack - hold) / decay))
    return out


def sweep(seconds, f0, f1, shape="exp", partials=((1, 1.0),), vibrato=(0.0, 0.0)):
    """A tone whose pitch moves from f0 to f1; `partials` are (multiple, gain) pairs."""
    count = n_samples(seconds)
    phase = 0.0
    out = []
    vib_rate, vib_depth = vibrato
    for i in range(count):
        u = i / max(count - 1, 1)
        f = f0 * (f1 / f0) ** u if shape == "exp" else f0 + (f1 - f0) * u
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(2 * math.pi * vib_rate * i / RATE)
        phase += 2 * math.pi * f / RATE
        out.append(sum(g * math.sin(m * phase) for m, g in partials))
    return out


def bell(seconds, freq, partials, decay):
    """Inharmonic partials (ratio, gain, decay scale) each decaying on its own."""
    count = n_samples(seconds)
    out = [0.0] * count
    for ratio, gain, scale in partials:
        w = 2 * math.pi * freq * ratio / RATE
        d = decay * scale
        for i in range(count):
            out[i] += gain * math.sin(w * i) * math.exp(-i / RATE / d)
    return out


def pluck(seconds, freq, seed, damping=0.996, brightness=0.5):
    """Karplus-Strong string: a noise burst in a delay line, averaged each pass."""
    rng = random.Random(seed)
    period = max(2, int(round(RATE / freq)))
    line = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    # A softer excitation: lowpass the initial burst.
    for i in range(1, period):
        line[i] = brightness * line[i] + (1 - brightness) * line[i - 1]
    out = []
    idx = 0
    for _ in range(n_samples(seconds)):
        cur = line[idx]
        nxt = line[(idx + 1) % period]
        line[idx] = damping * 0.5 * (cur + nxt)
        out.append(cur)
        idx = (idx + 1) % period
    return out


def biquad_bandpass(signal, centre, q):
    """RBJ band-pass (constant peak gain); `centre` is a number or a per-sample function."""
    x1 = x2 = y1 = y2 = 0.0
    out = []
    count = len(signal)
    for i, x in enumerate(signal):
        f = centre(i / max(count - 1, 1)) if callable(centre) else centre
        w0 = 2 * math.pi * min(f, RATE * 0.45) / RATE
        alpha = math.sin(w0) / (2 * q)
        b0, b2 = alpha, -alpha
        a0, a1, a2 = 1 + alpha, -2 * math.cos(w0), 1 - alpha
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1 = x1, x
        y2, y1 = y1, y
        out.append(y)
    return out


def lowpass(signal, cutoff):
    """One-pole low-pass; `cutoff` is a number or a per-sample function of progress 0..1."""
    y = 0.0
    out = []
    count = len(signal)
    for i, x in enumerate(signal):
        f = cutoff(i / max(count - 1, 1)) if callable(cutoff) else cutoff
        a = 1 - math.exp(-2 * math.pi * f / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(signal, cutoff):
    low = lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(signal, gain):
    return [x * gain for x in signal]


def mix(*parts):
    """Sums (offset seconds, signal) pairs into one signal."""
    length = max(n_samples(off) + len(sig) for off, sig in parts)
    out = [0.0] * length
    for off, sig in parts:
        start = n_samples(off)
        for i, x in enumerate(sig):
            out[start + i] += x
    return out


def shaped(signal, attack, decay, hold=0.0):
    return mul(signal, envelope(len(signal), attack, decay, hold))


def db(value):
    return 10 ** (value / 20)


# --- finishing --------------------------------------------------------------------------------


def gated_rms(signal):
    """RMS over the 10 ms windows that are no more than 30 dB below the loudest one, so a
    short sound and a long one with a quiet tail are judged by what a listener hears."""
    win = max(1, n_samples(0.01))
    levels = []
    for start in range(0, len(signal), win):
        chunk = signal[start : start + win]
        levels.append(sum(x * x for x in chunk) / len(chunk))
    loudest = max(levels) if levels else 0.0
    kept = [v for v in levels if v >= loudest * 1e-3]
    return math.sqrt(sum(kept) / len(kept)) if kept and loudest > 0 else 0.0


def finish(signal, trim_db=0.0):
    """Removes DC, fades both ends, brings the clip to the common loudness under the ceiling."""
    mean = sum(signal) / len(signal)
    signal = [x - mean for x in signal]
    fade_in = min(n_samples(0.002), len(signal))
    fade_out = min(n_samples(0.012), len(signal))
    for i in range(fade_in):
        signal[i] *= i / fade_in
    for i in range(fade_out):
        signal[-1 - i] *= i / fade_out
    rms = gated_rms(signal)
    peak = max(abs(x) for x in signal)
    gain = db(LOUDNESS_DBFS + trim_db) / rms if rms > 0 else 1.0
    if peak * gain > PEAK_CEILING:
        gain = PEAK_CEILING / peak
    return [x * gain for x in signal]


def write(name, signal):
    OUT.mkdir(parents=True, exist_ok=True)
    frames = b"".join(
        struct.pack("<h", max(-32767, min(32767, int(round(x * 32767))))) for x in signal
    )
    with wave.open(str(OUT / f"{name}.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    peak = max(abs(x) for x in signal)
    print(
        f"{name}.wav: {len(signal) / RATE:.2f} s, loudness {20 * math.log10(gated_rms(signal)):.1f}"
        f" dBFS, peak {20 * math.log10(peak):.1f} dBFS"
    )


# --- the effects ------------------------------------------------------------------------------


def dig_crunch():
    """"chantu": one crunch of the digging tool. The battle plays it every 0.1 s while a digger
    carves, so the crunches run together into a soft digging loop; it sits 5 dB under the rest."""
    grit = biquad_bandpass(noise(0.11, 101), lambda u: 1900 - 900 * u, 1.4)
    body = biquad_bandpass(noise(0.11, 102), 380, 2.0)
    thock = sweep(0.05, 170, 95)
    return mix(
        (0.0, shaped(grit, 0.003, 0.022)),
        (0.0, scale(shaped(body, 0.002, 0.03), 1.3)),
        (0.0, scale(shaped(thock, 0.001, 0.015), 0.5)),
    )


def fall_whistle():
    """A falling slide whistle: a soft tone gliding down with a little vibrato."""
    tone = sweep(0.75, 1500, 420, partials=((1, 1.0), (2, 0.12)), vibrato=(7.0, 0.012))
    air = biquad_bandpass(noise(0.75, 201), lambda u: 1500 * (420 / 1500) ** u, 8.0)
    return shaped(mix((0.0, tone), (0.0, scale(air, 0.6))), 0.04, 0.35, hold=0.25)


def bottom_thump():
    """Landing at the bottom of a hole: a low drop in pitch and a puff of dirt."""
    boom = sweep(0.35, 110, 42, partials=((1, 1.0), (2, 0.25)))
    dirt = lowpass(noise(0.35, 301), 900)
    return mix((0.0, shaped(boom, 0.003, 0.09)), (0.0, scale(shaped(dirt, 0.002, 0.04), 0.7)))


def revive_pop():
    """Popping back up: a quick upward blip with a tiny click on top."""
    blip = sweep(0.16, 320, 980, partials=((1, 1.0), (2, 0.2)))
    click = highpass(noise(0.01, 401), 2500)
    return mix((0.0, shaped(blip, 0.004, 0.05)), (0.0, scale(shaped(click, 0.0005, 0.003), 0.4)))


def tree_fall():
    """"shudaoxia": a tree creaks as it tips, then lands with a leafy splash."""
    creak_tone = sweep(
        0.42, 95, 70, shape="lin", partials=[(k, 1.0 / k) for k in range(1, 9)], vibrato=(23, 0.06)
    )
    creak = biquad_bandpass(creak_tone, lambda u: 900 - 300 * u, 3.0)
    creak = shaped(creak, 0.05, 0.25, hold=0.12)
    splash_noise = biquad_bandpass(noise(0.55, 501), lambda u: 2600 - 1700 * u, 0.9)
    splash = shaped(splash_noise, 0.006, 0.14)
    thud = shaped(sweep(0.25, 90, 50), 0.002, 0.07)
    return mix((0.0, creak), (0.36, scale(splash, 1.1)), (0.36, scale(thud, 0.8)))


def level_up():
    """A rising four-note chime (C6 E6 G6 C7) with soft bell partials."""
    partials = [(1, 1.0, 1.0), (2.01, 0.35, 0.5), (3.98, 0.12, 0.3)]
    notes = [1046.5, 1318.5, 1568.0, 2093.0]
    parts = [(i * 0.085, scale(bell(0.6, f, partials, 0.22), 0.8 + 0.1 * i)) for i, f in enumerate(notes)]
    return mix(*parts)


def button_click():
    """"anniu": a short soft tap, a pinch of noise over a tiny wooden tone."""
    tap = highpass(noise(0.03, 601), 1800)
    tone = sweep(0.06, 1250, 900)
    return mix((0.0, shaped(tap, 0.0005, 0.004)), (0.0, scale(shaped(tone, 0.001, 0.018), 0.8)))


def countdown_tick():
    """"daojishi": a woodblock tick for each of the last seconds."""
    block = bell(0.14, 1180, [(1, 1.0, 1.0), (2.76, 0.3, 0.4), (5.4, 0.1, 0.2)], 0.03)
    knock = highpass(noise(0.012, 701), 3000)
    return mix((0.0, block), (0.0, scale(shaped(knock, 0.0003, 0.002), 0.5)))


def battle_end():
    """"youxijieshu": the closing flourish, three plucked notes and a held chord (G4 C5 E5 G5)."""
    parts = []
    for i, f in enumerate([392.0, 523.3, 659.3]):
        parts.append((i * 0.12, shaped(pluck(0.5, f, 800 + i), 0.002, 0.2)))
    chord = [pluck(1.1, f, 810 + i, damping=0.998) for i, f in enumerate([523.3, 659.3, 784.0])]
    held = [sum(v) / 2 for v in zip(*chord)]
    parts.append((0.36, shaped(held, 0.003, 0.45, hold=0.1)))
    shimmer = bell(1.0, 1568.0, [(1, 0.25, 1.0), (2.0, 0.08, 0.5)], 0.35)
    parts.append((0.36, shimmer))
    return mix(*parts)


def drop_thud():
    """Skin drop-in clip: a round thud."""
    boom = sweep(0.3, 150, 60, partials=((1, 1.0), (1.5, 0.2)))
    return mix((0.0, shaped(boom, 0.002, 0.08)), (0.0, scale(shaped(lowpass(noise(0.3, 901), 600), 0.002, 0.05), 0.5)))


def drop_soft():
    """Skin drop-in clip: a soft plop."""
    plop = sweep(0.22, 620, 240, partials=((1, 1.0), (2, 0.1)))
    return shaped(plop, 0.004, 0.06)


def drop_clank():
    """Skin drop-in clip: a light metallic clank."""
    metal = bell(0.45, 520, [(1, 1.0, 1.0), (2.58, 0.6, 0.6), (4.25, 0.35, 0.45), (5.96, 0.2, 0.3)], 0.12)
    hit = shaped(highpass(noise(0.02, 1001), 2000), 0.0005, 0.004)
    return mix((0.0, metal), (0.0, scale(hit, 0.5)))


def drop_whoosh():
    """Skin drop-in clip: a downward whoosh of air."""
    air = biquad_bandpass(noise(0.45, 1101), lambda u: 2600 * (350 / 2600) ** u, 2.2)
    return shaped(air, 0.06, 0.12, hold=0.1)


# name, builder, loudness trim in dB
EFFECTS = [
    ("chantu", dig_crunch, -5.0),
    ("FallWhistle", fall_whistle, 0.0),
    ("BottomThump", bottom_thump, 0.0),
    ("RevivePop", revive_pop, 0.0),
    ("shudaoxia", tree_fall, 0.0),
    ("LevelUp", level_up, 0.0),
    ("anniu", button_click, 0.0),
    ("daojishi", countdown_tick, 0.0),
    ("youxijieshu", battle_end, 0.0),
    ("DropInPit_Thud", drop_thud, 0.0),
    ("DropInPit_Soft", drop_soft, 0.0),
    ("DropInPit_Clank", drop_clank, 0.0),
    ("DropInPit_Whoosh", drop_whoosh, 0.0),
]


def main():
    for name, build, trim in EFFECTS:
        write(name, finish(build(), trim))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the music under assets/Musics/ as Standard MIDI Files (format 1, 480 ticks a beat).

Three pieces, each with melody, bass and drums on General MIDI instruments, so any GM sound
font plays them as instruments:
  bgm        the start scene: calm, F major, 88 beats a minute, 16 bars that loop seamlessly
  bgm1       the battle: lively, A minor, 132 beats a minute, 16 bars that loop seamlessly
  bgm_sting  the last ten seconds of a battle: a rising build over five bars and a final hit

Deterministic (no randomness at all). Run from the repository root: `tools/gen_music.py`
(python3 from Debian, standard library only).
"""
import struct
from pathlib import Path

TICKS = 480  # per beat (quarter note)
OUT = Path(__file__).resolve().parent.parent / "assets" / "Musics"
DRUMS = 9  # General MIDI percussion channel (channel 10)

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

# General MIDI percussion keys
KICK, SIDE_STICK, SNARE, CLOSED_HAT, PEDAL_HAT, OPEN_HAT, CRASH, RIDE, TAMBOURINE, SHAKER = (
    36, 37, 38, 42, 44, 46, 49, 51, 54, 70)


def note(name):
    """'F#4' -> MIDI key (C4 = 60)."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_INDEX[letter] + shift


CHORDS = {
    # name: root, intervals above it
    "F": ("F", (0, 4, 7)), "Dm": ("D", (0, 3, 7)), "Bb": ("Bb", (0, 4, 7)), "C": ("C", (0, 4, 7)),
    "Am": ("A", (0, 3, 7)), "Gm": ("G", (0, 3, 7)), "G": ("G", (0, 4, 7)), "Em": ("E", (0, 3, 7)),
    "E": ("E", (0, 4, 7)), "B": ("B", (0, 4, 7)), "D": ("D", (0, 4, 7)), "C#dim": ("C#", (0, 3, 6)),
}


def chord(name, octave):
    root, intervals = CHORDS[name]
    base = note(f"{root}{octave}")
    return [base + i for i in intervals]


class Track:
    def __init__(self, name, channel, program=None, volume=100, pan=64, reverb=40, chorus=0):
        self.name = name
        self.channel = channel
        self.events = []  # (tick, priority, bytes); note-offs sort before note-ons
        self.controls = [(0, 7, volume), (0, 10, pan), (0, 91, reverb), (0, 93, chorus)]
        self.program = program

    def note(self, beat, beats, key, velocity):
        on = round(beat * TICKS)
        off = round((beat + beats) * TICKS) - 8  # a hair of air keeps repeated notes distinct
        self.events.append((on, 2, bytes([0x90 | self.channel, key, velocity])))
        self.events.append((max(off, on + 1), 0, bytes([0x80 | self.channel, key, 0])))

    def control(self, beat, number, value):
        self.events.append((round(beat * TICKS), 1, bytes([0xB0 | self.channel, number, value])))

    def encode(self, end_tick):
        head = [(0, -2, b"\xff\x03" + vlq(len(self.name)) + self.name.encode("ascii"))]
        for tick, number, value in self.controls:
            head.append((tick, -1, bytes([0xB0 | self.channel, number, value])))
        if self.program is not None:
            head.append((0, -1, bytes([0xC0 | self.channel, self.program])))
        return encode_track(head + self.events, end_tick)


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def encode_track(events, end_tick):
    body = bytearray()
    now = 0
    for tick, _, data in sorted(events, key=lambda e: (e[0], e[1])):
        body += vlq(tick - now) + data
        now = tick
    # Every track ends on the bar line, so the loop point is exact.
    body += vlq(max(end_tick - now, 0)) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def write_midi(name, bpm, bars, tracks, beats_per_bar=4):
    end = bars * beats_per_bar * TICKS
    tempo = round(60_000_000 / bpm)
    conductor = [
        (0, 0, b"\xff\x03" + vlq(len(name)) + name.encode("ascii")),
        (0, 0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
        (0, 0, b"\xff\x58\x04" + bytes([beats_per_bar, 2, 24, 8])),
    ]
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks) + 1, TICKS)
    data += encode_track(conductor, end)
    for track in tracks:
        data += track.encode(end)
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / f"{name}.mid").write_bytes(data)
    print(f"{name}.mid: {bars} bars at {bpm} bpm = {bars * beats_per_bar * 60 / bpm:.1f} s, "
          f"{len(data)} bytes")


def lay_melody(track, bars, velocity, start_bar=0):
    """`bars` holds one list per bar of (note name or None for a rest, beats)."""
    for b, bar in enumerate(bars):
        beat = (start_bar + b) * 4
        for name, beats in bar:
            if name is not None:
                accent = 8 if beat % 4 == 0 else (4 if beat % 2 == 0 else 0)
                track.note(beat, beats, note(name), min(127, velocity + accent))
            beat += beats


# --- bgm: the start scene ---------------------------------------------------------------------

def bgm():
    progression = ["F", "Dm", "Bb", "C", "F", "Am", "Bb", "C",
                   "Dm", "Bb", "F", "C", "Dm", "Bb", "Gm", "C"]
    q, h, e, dq, w = 1, 2, 0.5, 1.5, 4
    melody_bars = [
        [("A4", q), ("C5", q), ("F5", dq), ("E5", e)],
        [("D5", h), ("C5", q), ("A4", q)],
        [("Bb4", q), ("D5", q), ("F5", q), ("D5", q)],
        [("C5", h), ("G4", q), ("C5", q)],
        [("A4", q), ("C5", q), ("F5", q), ("G5", q)],
        [("E5", h), ("C5", q), ("E5", q)],
        [("D5", q), ("C5", q), ("Bb4", q), ("D5", q)],
        [("C5", w)],
        [("F5", dq), ("E5", e), ("D5", q), ("A4", q)],
        [("Bb4", q), ("D5", q), ("F5", h)],
        [("A5", dq), ("G5", e), ("F5", q), ("C5", q)],
        [("E5", h), ("G5", h)],
        [("F5", q), ("E5", q), ("D5", q), ("F5", q)],
        [("D5", q), ("Bb4", q), ("D5", h)],
        [("G4", q), ("Bb4", q), ("D5", q), ("E5", q)],
        [("E5", h), ("C5", h)],
    ]
    melody = Track("Flute", 0, program=73, volume=92, pan=58, reverb=60)
    lay_melody(melody, melody_bars, 72)

    keys = Track("Electric Piano", 1, program=4, volume=78, pan=72, reverb=55, chorus=30)
    bass = Track("Acoustic Bass", 2, program=32, volume=96, pan=64, reverb=20)
    drums = Track("Drums", DRUMS, volume=70, reverb=30)
    for b, name in enumerate(progression):
        t = b * 4
        low = chord(name, 3)
        # A gentle broken chord: root, fifth, third above, fifth above, rising and falling.
        pattern = [low[0], low[2], low[1] + 12, low[2] + 12, low[0] + 24, low[2] + 12, low[1] + 12, low[2]]
        for i, key in enumerate(pattern):
            keys.note(t + i * 0.5, 0.9 if i < 7 else 0.5, key, 52 if i % 2 else 60)
        root = chord(name, 2)[0]
        bass.note(t, 1.9, root, 78)
        bass.note(t + 2, 0.9, root + 7, 66)
        bass.note(t + 3, 0.9, root + 12 if b % 2 else root, 62)
        drums.note(t, 0.5, KICK, 62)
        drums.note(t + 2.5, 0.5, KICK, 44)
        drums.note(t + 1, 0.5, SIDE_STICK, 46)
        drums.note(t + 3, 0.5, SIDE_STICK, 46)
        for i in range(8):
            drums.note(t + i * 0.5, 0.25, CLOSED_HAT, 34 if i % 2 else 42)
        if b in (0, 8):
            drums.note(t, 2, RIDE, 48)
    write_midi("bgm", 88, 16, [melody, keys, bass, drums])


# --- bgm1: the battle -------------------------------------------------------------------------

def bgm1():
    progression = ["Am", "F", "C", "G", "Am", "F", "C", "G",
                   "F", "G", "Em", "Am", "F", "G", "C", "E"]
    q, h, e, dq = 1, 2, 0.5, 1.5
    melody_bars = [
        [("E5", e), ("E5", e), ("A5", q), ("G5", e), ("E5", e), ("D5", q)],
        [("C5", e), ("D5", e), ("E5", q), ("C5", q), ("A4", q)],
        [("G4", e), ("C5", e), ("E5", q), ("D5", e), ("C5", e), ("D5", q)],
        [("B4", q), ("D5", q), ("G4", h)],
        [("E5", e), ("E5", e), ("A5", q), ("G5", e), ("E5", e), ("D5", q)],
        [("C5", e), ("D5", e), ("E5", q), ("G5", q), ("A5", q)],
        [("G5", e), ("E5", e), ("C5", q), ("E5", e), ("G5", e), ("C6", q)],
        [("B5", h), ("G5", h)],
        [("A5", dq), ("G5", e), ("F5", q), ("E5", q)],
        [("D5", dq), ("E5", e), ("G5", h)],
        [("E5", e), ("G5", e), ("B5", q), ("A5", e), ("G5", e), ("E5", q)],
        [("A5", h), ("E5", h)],
        [("F5", e), ("F5", e), ("A5", q), ("G5", e), ("F5", e), ("E5", q)],
        [("D5", e), ("D5", e), ("G5", q), ("F5", e), ("E5", e), ("D5", q)],
        [("C5", e), ("E5", e), ("G5", q), ("C6", q), ("G5", q)],
        [("G#5", h), ("B5", q), ("E5", q)],
    ]
    melody = Track("Marimba", 0, program=12, volume=104, pan=60, reverb=45)
    lay_melody(melody, melody_bars, 88)
    # The second half gets a flute an octave up for lift.
    lift = Track("Flute", 3, program=73, volume=70, pan=76, reverb=60)
    lay_melody(lift, [[(n and n[:-1] + str(int(n[-1]) + 1), d) for n, d in bar] for bar in melody_bars[8:]],
               56, start_bar=8)

    strings = Track("Pizzicato", 1, program=45, volume=84, pan=80, reverb=40)
    bass = Track("Finger Bass", 2, program=33, volume=104, pan=64, reverb=15)
    drums = Track("Drums", DRUMS, volume=92, reverb=25)
    for b, name in enumerate(progression):
        t = b * 4
        mid = chord(name, 4)
        for i in range(4):  # off-beat chords keep it bouncing
            for k in mid:
                strings.note(t + i + 0.5, 0.4, k, 58)
        root = chord(name, 2)[0]
        line = [root, root, root + 12, root, root + 7, root, root + 12, root + 7]
        for i, key in enumerate(line):
            bass.note(t + i * 0.5, 0.45, key, 86 if i % 2 == 0 else 70)
        drums.note(t, 0.5, KICK, 96)
        drums.note(t + 1.5, 0.5, KICK, 72)
        drums.note(t + 2, 0.5, KICK, 90)
        drums.note(t + 1, 0.5, SNARE, 84)
        drums.note(t + 3, 0.5, SNARE, 88)
        for i in range(8):
            drums.note(t + i * 0.5, 0.25, CLOSED_HAT if i != 7 else OPEN_HAT, 62 if i % 2 else 74)
        for i in range(4):
            drums.note(t + i + 0.5, 0.25, SHAKER, 40)
        if b % 8 == 0:
            drums.note(t, 2, CRASH, 84)
        if b % 4 == 3:  # a small fill into the next phrase
            drums.note(t + 3.5, 0.25, SNARE, 62)
            drums.note(t + 3.75, 0.25, SNARE, 72)
    write_midi("bgm1", 132, 16, [melody, lift, strings, bass, drums])


# --- bgm_sting: the last ten seconds ----------------------------------------------------------

def bgm_sting():
    steps = ["Am", "Bb", "B", "C", "C#dim"]  # a semitone higher each bar
    strings = Track("Tremolo Strings", 0, program=44, volume=96, pan=56, reverb=55)
    brass = Track("Brass", 1, program=61, volume=92, pan=72, reverb=45)
    timpani = Track("Timpani", 2, program=47, volume=100, pan=64, reverb=40)
    bass = Track("Bass", 3, program=33, volume=96, pan=64, reverb=15)
    drums = Track("Drums", DRUMS, volume=96, reverb=30)
    for b, name in enumerate(steps):
        t = b * 4
        tones = chord(name, 4)
        for k in tones + [tones[0] - 12]:
            strings.note(t, 3.95, k, 60 + b * 10)
        # Swell the strings through each bar, higher each time.
        for i in range(8):
            strings.control(t + i * 0.5, 11, min(127, 70 + b * 8 + i * 4))
        brass.note(t, 0.75, tones[0], 70 + b * 9)
        brass.note(t, 0.75, tones[2], 64 + b * 9)
        brass.note(t + 2.5, 0.5, tones[1] + 12 if b >= 3 else tones[1], 60 + b * 9)
        root = chord(name, 2)[0]
        bass.note(t, 3.9, root, 80 + b * 8)
        beats_per_hit = [1, 1, 0.5, 0.5, 0.25][b]
        hits = int(4 / beats_per_hit)
        for i in range(hits):
            timpani.note(t + i * beats_per_hit, beats_per_hit, root + 12, min(120, 64 + b * 10 + i))
        for i in range(8 if b < 3 else 16):
            step = 0.5 if b < 3 else 0.25
            drums.note(t + i * step, step / 2, CLOSED_HAT, 56 + b * 8)
        drums.note(t, 0.5, KICK, 90)
        if b == 4:  # snare roll up to the hit
            for i in range(16):
                drums.note(t + i * 0.25, 0.2, SNARE, 60 + i * 4)
    # The hit: a D major chord on everything, held, then let ring.
    t = 20
    final = chord("D", 4)
    for k in final + [final[0] - 12, final[0] + 12]:
        strings.note(t, 3.5, k, 110)
    strings.control(t, 11, 127)
    for k in (final[0], final[1], final[2], final[0] + 12):
        brass.note(t, 2.5, k, 112)
    timpani.note(t, 2, note("D3"), 124)
    bass.note(t, 3, note("D2"), 110)
    drums.note(t, 3, CRASH, 120)
    drums.note(t, 0.5, KICK, 120)
    write_midi("bgm_sting", 126, 6, [strings, brass, timpani, bass, drums])


def main():
    bgm()
    bgm1()
    bgm_sting()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Chooses the network analyzer's output and input by remote (PyVISA over a raw socket), sweeps
the built-in RC test network in REFerence mode, and checks the gain against the network's
formula: -3.01 dB at its 1 kHz corner. Prints what it saw; exits non-zero with the reason when
the instrument answered wrongly.

Usage: bode_remote_client.py PORT
"""
import math
import sys

import pyvisa

PORT = int(sys.argv[1])
RATE = 44100.0
CORNER = 1000.0
RC = "QM-7104 RC test network"


def check(ok, what):
    if not ok:
        print("FAILED: " + what, flush=True)
        sys.exit(1)
    print("ok: " + what, flush=True)


def rc_gain_db(hz):
    # The built-in network is the bilinear transform of a first-order RC low-pass with its corner
    # prewarped to 1 kHz: |H| = 1 / sqrt(1 + (tan(pi f / fs) / tan(pi fc / fs))^2).
    ratio = math.tan(math.pi * hz / RATE) / math.tan(math.pi * CORNER / RATE)
    return -10.0 * math.log10(1.0 + ratio * ratio)


rm = pyvisa.ResourceManager("@py")
inst = rm.open_resource("TCPIP::127.0.0.1::%d::SOCKET" % PORT)
inst.read_termination = "\n"
inst.write_termination = "\n"
inst.timeout = 10000

outputs = inst.query(":OUTP:CAT?")
inputs = inst.query(":INP:CAT?")
check('"%s"' % RC in outputs and '"%s"' % RC in inputs,
      "the RC test network is listed as an output and an input")

inst.write(':BODE:OUTP:DEV "%s";:BODE:INP:DEV "%s"' % (RC, RC))
chosen = inst.query(":BODE:OUTP:DEV?;:BODE:INP:DEV?")
print(":BODE:OUTP:DEV?;:BODE:INP:DEV? ->", chosen)
check(chosen == '"%s";"%s"' % (RC, RC), "the analyzer's devices are the ones chosen")
inst.write(':BODE:INP:DEV "No such input"')
error = inst.query(":SYST:ERR?")
check(error.startswith("-224,"), "an input not listed is -224: " + error)
check(inst.query(":BODE:INP:DEV?") == '"%s"' % RC, "and the input chosen stays")

# Settings with units, as a lab script writes them.
inst.write(":BODE:MODE REF;:BODE:STAR 100 HZ;:BODE:STOP 10 KHZ;:BODE:POIN 10;:BODE:LEV -10 DBFS")
check(inst.query(":BODE:STAR?;STOP?;POIN?;LEV?") == "100;10000;10;-10", "the sweep's settings")
inst.write(":BODE:RUN")
inst.timeout = 120000
check(inst.query("*OPC?") == "1", "*OPC? answers once the sweep is over")
check(inst.query(":BODE:STAT?") == "DONE", "the sweep is done")
check(inst.query(":SYST:ERR?") == '0,"No error"', "no error on the way")

block = inst.query_binary_values(":BODE:DATA?", datatype="B", container=bytes)
points = []
for line in block.decode().splitlines():
    hz, gain, phase = (float(x) for x in line.split(",")[:3])
    points.append((hz, gain, phase))
print("%d points" % len(points))
check(len(points) == 21, "21 points from 100 Hz to 10 kHz at 10 a decade")
hz, gain, phase = min(points, key=lambda p: abs(math.log(p[0] / CORNER)))
print("nearest 1 kHz: %.3f Hz %.4f dB %.2f deg" % (hz, gain, phase))
check(abs(hz - CORNER) < 1.0, "a point at 1 kHz")
check(abs(gain - rc_gain_db(hz)) < 0.05 and abs(gain + 3.0103) < 0.05,
      "-3.01 dB at the corner (%.4f dB, the formula %.4f dB)" % (gain, rc_gain_db(hz)))
check(abs(phase + 45.0) < 1.0, "-45 degrees at the corner (%.2f)" % phase)
for hz, gain, _ in points:
    check(abs(gain - rc_gain_db(hz)) < 0.1,
          "%.1f Hz: %.3f dB against the formula's %.3f dB" % (hz, gain, rc_gain_db(hz)))
print("done", flush=True)

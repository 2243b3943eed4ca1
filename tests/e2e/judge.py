"""The judge of whole screenshots against the reference frame, run on the host.

Wraps libframejudge.so (tests/reference/JudgeLibrary.h, built by
cmake/HostJudge.cmake): the reference frame computed natively, with no Wine
start per judgement.
"""

import ctypes
import math
from typing import NamedTuple

import numpy

State = tuple[float, float, float]  # yaw, x, z

_BYTES = ctypes.POINTER(ctypes.c_uint8)
_DOUBLE = ctypes.POINTER(ctypes.c_double)
_INT = ctypes.POINTER(ctypes.c_int)


class Limits(NamedTuple):
    """What a match allows: the mean difference per channel (levels of 255),
    the share of pixels off, and the levels above which a channel is off."""

    mean: float
    off_share: float
    off_levels: int


class Judgement(NamedTuple):
    matches: bool
    mean: float
    off_share: float
    reference: numpy.ndarray  # the reference frame, (height, width, 3) uint8
    limits: Limits

    def describe(self) -> str:
        """The figures as FrameJudge's Describe gives them."""
        height, width = self.reference.shape[:2]
        return ("size=%dx%d mean=%.3f off=%.4f%% (limits %.2f and %.2f%%, off meaning above %d levels) %s" %
                (width, height, self.mean, self.off_share * 100, self.limits.mean, self.limits.off_share * 100,
                 self.limits.off_levels, "matches" if self.matches else "DOES NOT MATCH"))


def _picture(picture: numpy.ndarray) -> numpy.ndarray:
    """The picture as the library reads it: 8-bit RGB rows, top first, packed."""
    if not isinstance(picture, numpy.ndarray) or picture.dtype != numpy.uint8:
        raise ValueError("a picture is a numpy array of uint8")
    if picture.ndim != 3 or picture.shape[2] != 3 or picture.shape[0] == 0 or picture.shape[1] == 0:
        raise ValueError("a picture has the shape (height, width, 3), not %s" % (picture.shape,))
    return numpy.ascontiguousarray(picture)


class Judge:
    """The library and the bitmaps of one folder (ceiling.bmp, floor.bmp, wall.bmp)."""

    def __init__(self, library_path: str, bitmaps_folder: str):
        self._library = ctypes.CDLL(library_path)
        library = self._library
        library.JudgeLoadTextures.argtypes = [ctypes.c_char_p]
        library.JudgeLoadTextures.restype = ctypes.c_void_p
        library.JudgeFreeTextures.argtypes = [ctypes.c_void_p]
        library.JudgeFreeTextures.restype = None
        library.JudgeCompare.argtypes = [ctypes.c_void_p, _BYTES, ctypes.c_int, ctypes.c_int, ctypes.c_double,
                                         ctypes.c_double, ctypes.c_double, _DOUBLE, _DOUBLE, _BYTES]
        library.JudgeCompare.restype = ctypes.c_int
        library.JudgeRender.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_double, ctypes.c_double,
                                        ctypes.c_double, _BYTES]
        library.JudgeRender.restype = ctypes.c_int
        library.JudgeFit.argtypes = [ctypes.c_void_p, _BYTES, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_double,
                                     ctypes.c_double, ctypes.c_int, _DOUBLE]
        library.JudgeFit.restype = ctypes.c_double
        library.JudgeFitArc.argtypes = [ctypes.c_void_p, _BYTES, ctypes.c_int, ctypes.c_int, ctypes.c_double,
                                        ctypes.c_double, ctypes.c_double, _DOUBLE, _DOUBLE, _DOUBLE, _DOUBLE]
        library.JudgeFitArc.restype = ctypes.c_int
        library.JudgeLimits.argtypes = [_DOUBLE, _DOUBLE, _INT]
        library.JudgeLimits.restype = None

        mean, off_share, off_levels = ctypes.c_double(), ctypes.c_double(), ctypes.c_int()
        library.JudgeLimits(ctypes.byref(mean), ctypes.byref(off_share), ctypes.byref(off_levels))
        self.limits = Limits(mean.value, off_share.value, off_levels.value)

        self._textures = library.JudgeLoadTextures(bitmaps_folder.encode())
        if not self._textures:
            raise FileNotFoundError("cannot read ceiling.bmp, floor.bmp and wall.bmp in %s" % bitmaps_folder)

    def close(self) -> None:
        if self._textures:
            self._library.JudgeFreeTextures(self._textures)
            self._textures = None

    def __enter__(self) -> "Judge":
        return self

    def __exit__(self, *_) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_textures", None):
            self.close()

    def _loaded(self) -> ctypes.c_void_p:
        if not self._textures:
            raise ValueError("the judge is closed")
        return self._textures

    def compare(self, picture: numpy.ndarray, state: State) -> Judgement:
        """The picture against the reference frame of the camera state at its size."""
        textures = self._loaded()
        picture = _picture(picture)
        height, width = picture.shape[:2]
        reference = numpy.empty_like(picture)
        mean, off_share = ctypes.c_double(), ctypes.c_double()
        yaw, x, z = state
        verdict = self._library.JudgeCompare(textures, picture.ctypes.data_as(_BYTES), width, height, yaw, x, z,
                                             ctypes.byref(mean), ctypes.byref(off_share),
                                             reference.ctypes.data_as(_BYTES))
        if verdict not in (0, 1):
            raise RuntimeError("the judge library could not compare a %dx%d picture" % (width, height))
        return Judgement(verdict == 1, mean.value, off_share.value, reference, self.limits)

    def render(self, width: int, height: int, state: State) -> numpy.ndarray:
        """The reference frame of the camera state at WIDTH by HEIGHT."""
        textures = self._loaded()
        frame = numpy.empty((height, width, 3), dtype=numpy.uint8)
        yaw, x, z = state
        if self._library.JudgeRender(textures, width, height, yaw, x, z, frame.ctypes.data_as(_BYTES)) != 1:
            raise RuntimeError("the judge library could not render a %dx%d frame" % (width, height))
        return frame

    def fit(self, picture: numpy.ndarray, kind: str, start: State, from_ms: float, to_ms: float,
            either_way: bool = False) -> tuple[float, State]:
        """The time of a turn (left; right for negative times) or a walk
        (forward; back for negative times) from START, between FROM_MS and
        TO_MS (and -TO_MS to -FROM_MS either way), whose frame fits the picture
        best, and the state it reaches."""
        if kind not in ("turn", "walk"):
            raise ValueError("kind is turn or walk, not %r" % (kind,))
        textures = self._loaded()
        picture = _picture(picture)
        height, width = picture.shape[:2]
        state = (ctypes.c_double * 3)()
        yaw, x, z = start
        ms = self._library.JudgeFit(textures, picture.ctypes.data_as(_BYTES), width, height,
                                    1 if kind == "walk" else 0, yaw, x, z, from_ms, to_ms,
                                    1 if either_way else 0, state)
        if math.isnan(ms):
            raise ValueError("the judge library could not fit a %s from %s to %s ms" % (kind, from_ms, to_ms))
        return ms, (state[0], state[1], state[2])

    def fit_arc(self, picture: numpy.ndarray, start: State, guess: tuple[float, float, float],
                low: tuple[float, float, float], high: tuple[float, float, float]) -> tuple[tuple, State]:
        """The walk with a turn left along the way from START (ms of walk
        before, of turn while walking, of walk after) whose frame fits the
        picture best, each time between LOW and HIGH, sought from GUESS
        (FrameFit.h's FitArc); and the state it reaches."""
        textures = self._loaded()
        picture = _picture(picture)
        height, width = picture.shape[:2]
        times = (ctypes.c_double * 3)(*guess)
        state = (ctypes.c_double * 3)()
        yaw, x, z = start
        if self._library.JudgeFitArc(textures, picture.ctypes.data_as(_BYTES), width, height, yaw, x, z,
                                     (ctypes.c_double * 3)(*low), (ctypes.c_double * 3)(*high), times, state) != 1:
            raise ValueError("the judge library could not fit an arc from %s to %s ms" % (low, high))
        return (times[0], times[1], times[2]), (state[0], state[1], state[2])

"""The one way the end-to-end tests wait: for what they judge, never for a
fixed time. The deadline only bounds a failure."""
import time


def wait_until(condition, seconds, interval=0.1, check=None):
    """CONDITION's first true value, tried every INTERVAL seconds for up to
    SECONDS; None where it never came. CHECK, where given, runs before each
    try: it ends the wait (by failing the test) where what is awaited can no
    longer come, a program that has ended, say."""
    deadline = time.monotonic() + seconds
    while True:
        if check is not None:
            check()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)

# SPDX-License-Identifier: MIT
"""Threads encode at once, each on its own state, with the results of one thread."""

import random
import threading
from concurrent.futures import ThreadPoolExecutor

import dmfont


def messages():
    rng = random.Random(8)
    return [bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 600)))
            for _ in range(300)] + ["(01)09501101530003(10)LOT%d" % i for i in range(50)]


def encode(message):
    gs1 = isinstance(message, str)
    try:
        symbol = dmfont.encode(message, gs1=gs1, encodation="auto" if gs1 else "minimal",
                               shape="any")
        return symbol.rows, symbol.module_bytes
    except dmfont.DmfontError as error:
        return error.code


def test_eight_threads_give_the_results_of_one():
    work = messages()
    expected = [encode(m) for m in work]
    barrier = threading.Barrier(8)
    results = [None] * 8

    def run(index):
        barrier.wait()  # all eight start together
        order = work[index:] + work[:index]  # each thread on other messages at each moment
        got = [encode(m) for m in order]
        results[index] = got[len(work) - index:] + got[:len(work) - index]

    threads = [threading.Thread(target=run, args=(i,)) for i in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(result == expected for result in results)
    with ThreadPoolExecutor(8) as pool:
        assert list(pool.map(encode, work * 3)) == expected * 3


def test_encode_many_in_threads():
    """Batches on eight threads at once give encode()'s symbols; a refusal names its message."""
    work = [m for m in messages() if isinstance(m, bytes)]
    expected = [dmfont.encode(m) for m in work]
    with ThreadPoolExecutor(8) as pool:
        batches = list(pool.map(dmfont.encode_many, [work[i::8] for i in range(8)] * 4))
    for round_ in range(4):
        for i in range(8):
            assert batches[round_ * 8 + i] == expected[i::8]
            got = batches[round_ * 8 + i]
            assert [(s.rows, s.module_bytes, s.size) for s in got] == \
                [(s.rows, s.module_bytes, s.size) for s in expected[i::8]]
    # one batch over several chunks of the library's calls
    assert [(s.rows, s.size) for s in dmfont.encode_many(work)] == \
        [(s.rows, s.size) for s in expected]
    for index in (0, 40, 200, len(work)):
        try:
            dmfont.encode_many(work[:index] + [b"\xff" * 1999] + work[:3])
        except dmfont.DmfontError as error:
            assert (error.code, error.index) == (dmfont.DATA_TOO_LONG, index)
        else:
            raise AssertionError("a message too long for any symbol was encoded")
    assert dmfont.encode_many([]) == []

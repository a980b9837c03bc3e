# SPDX-License-Identifier: MIT
"""Threads encode at once, each on its own state, with the results of one thread."""

import gc
import random
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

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


def test_a_batch_over_many_chunks():
    """encode_many releases the GIL for chunks of at most 4096 messages or a megabyte of
    grids: a batch over several of each gives encode()'s symbols, a refusal in a later chunk
    keeps its position, and a symbol outlives the batch whose grids it shared."""
    short = ["%05d" % i for i in range(9000)]
    rng = random.Random(3)
    long_ = ["".join(rng.choice("ABCDEFGHIJ0123456789 .,xyz") for _ in range(1400))
             for _ in range(300)]  # 300 grids of 4356 bytes: two chunks by size
    for batch in (short, long_, long_[:5] + short[:5000] + long_[5:]):
        got = dmfont.encode_many(batch)
        assert [(s.rows, s.size) for s in got] == \
            [(s.rows, s.size) for s in (dmfont.encode(m) for m in batch)]
    for index in (4095, 4096, 8999):
        with pytest.raises(dmfont.DmfontError) as caught:
            dmfont.encode_many(short[:index] + ["\xff" * 1999] + short[index:])
        assert (caught.value.code, caught.value.index) == (dmfont.DATA_TOO_LONG, index)
    kept = dmfont.encode_many(short)[4097]
    gc.collect()
    assert kept.rows == dmfont.encode(short[4097]).rows and kept == dmfont.encode("04097")
    # any iterable, and buffers beside str and bytes
    assert dmfont.encode_many(iter(short[:3])) == dmfont.encode_many(short[:3])
    assert dmfont.encode_many([bytearray(b"00001"), memoryview(b"00002"), "00003"]) == \
        dmfont.encode_many(short[1:4])

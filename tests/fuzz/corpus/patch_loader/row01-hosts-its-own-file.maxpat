{"patcher": {"boxes": [{"box": {"id": "h", "maxclass": "newobj", "text": "patchpool~ fuzzed declareio 0 1 0 0 2"}},
  {"box": {"id": "c", "maxclass": "newobj", "text": "patchchain~ fuzzed declareio 0 1 0 0"}}]}}

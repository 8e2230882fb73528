{"patcher": {"boxes": [{"box": {"id": "l", "maxclass": "newobj", "text": "loadbang"}},
  {"box": {"id": "m", "maxclass": "message", "text": "a, b"}}],
 "lines": [{"patchline": {"source": ["l", 0], "destination": ["m", 0]}},
           {"patchline": {"source": ["m", 0], "destination": ["m", 0]}}]}}

{"patcher": {"boxes": [{"box": {"id": "g", "maxclass": "newobj", "text": "nosuchthing"}},
  {"box": {"id": "p", "maxclass": "newobj", "text": "print x"}}],
 "lines": [{"patchline": {"source": ["g", 9223372036854775807], "destination": ["p", 0]}},
           {"patchline": {"source": ["p", 0], "destination": ["g", 9223372036854775807]}}]}}

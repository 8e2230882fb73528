{
	"patcher": {
		"fileversion": 1,
		"rect": [
			0,
			0,
			600,
			400
		],
		"boxes": [
			{
				"box": {
					"id": "m",
					"maxclass": "message",
					"numinlets": 2,
					"numoutlets": 1,
					"patching_rect": [
						100,
						20,
						60.0,
						22.0
					],
					"text": "go"
				}
			},
			{
				"box": {
					"id": "left",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						80,
						60.0,
						22.0
					],
					"text": "print left"
				}
			},
			{
				"box": {
					"id": "mid",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						120,
						80,
						60.0,
						22.0
					],
					"text": "print middle"
				}
			},
			{
				"box": {
					"id": "right",
					"maxclass": "newobj",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						220,
						80,
						60.0,
						22.0
					],
					"text": "print right"
				}
			},
			{
				"box": {
					"id": "in",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						100,
						0,
						60.0,
						22.0
					]
				}
			}
		],
		"lines": [
			{
				"patchline": {
					"source": [
						"in",
						0
					],
					"destination": [
						"m",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"m",
						0
					],
					"destination": [
						"mid",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"m",
						0
					],
					"destination": [
						"left",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"m",
						0
					],
					"destination": [
						"right",
						0
					]
				}
			}
		]
	}
}
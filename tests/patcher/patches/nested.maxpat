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
					"id": "in1",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						20,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "in2",
					"maxclass": "inlet",
					"numinlets": 0,
					"numoutlets": 1,
					"patching_rect": [
						200,
						20,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "sub",
					"maxclass": "newobj",
					"numinlets": 2,
					"numoutlets": 2,
					"patching_rect": [
						20,
						60,
						60.0,
						22.0
					],
					"text": "p inner",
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
									"id": "i1",
									"maxclass": "inlet",
									"numinlets": 0,
									"numoutlets": 1,
									"patching_rect": [
										20,
										20,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "i2",
									"maxclass": "inlet",
									"numinlets": 0,
									"numoutlets": 1,
									"patching_rect": [
										200,
										20,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "m",
									"maxclass": "message",
									"numinlets": 2,
									"numoutlets": 1,
									"patching_rect": [
										20,
										60,
										60.0,
										22.0
									],
									"text": "got $1"
								}
							},
							{
								"box": {
									"id": "o1",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										20,
										120,
										60.0,
										22.0
									]
								}
							},
							{
								"box": {
									"id": "o2",
									"maxclass": "outlet",
									"numinlets": 1,
									"numoutlets": 0,
									"patching_rect": [
										200,
										120,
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
										"i1",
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
										"o1",
										0
									]
								}
							},
							{
								"patchline": {
									"source": [
										"i2",
										0
									],
									"destination": [
										"o2",
										0
									]
								}
							}
						]
					}
				}
			},
			{
				"box": {
					"id": "out1",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						20,
						120,
						60.0,
						22.0
					]
				}
			},
			{
				"box": {
					"id": "out2",
					"maxclass": "outlet",
					"numinlets": 1,
					"numoutlets": 0,
					"patching_rect": [
						200,
						120,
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
						"in1",
						0
					],
					"destination": [
						"sub",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"in2",
						0
					],
					"destination": [
						"sub",
						1
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub",
						0
					],
					"destination": [
						"out1",
						0
					]
				}
			},
			{
				"patchline": {
					"source": [
						"sub",
						1
					],
					"destination": [
						"out2",
						0
					]
				}
			}
		]
	}
}